// The elevated run's rule on POSIX: root alone may change what a run as
// root loads and runs (see platform/Trust.h).
#include "platform/Trust.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/ExeFolder.h"
#include "platform/TrustHalves.h"

namespace Zorv::Platform {

namespace {

std::string quoted(const std::string& path) {
    std::string text = "'";
    for (char c : path) {
        if (c == '\'') {
            text += "'\\''";
        } else {
            text += c;
        }
    }
    return text + "'";
}

std::string userText(uid_t uid) {
    std::string name;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) name = found->pw_name;
    return "user " + (name.empty() ? std::string() : name + " ") + "(uid " + std::to_string(uid) + ")";
}

std::string groupText(gid_t gid) {
    std::string name;
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found) name = found->gr_name;
    return "group " + (name.empty() ? std::string() : name + " ") + "(gid " + std::to_string(gid) + ")";
}

// `path` as an absolute path, and the objects on its way: "/", "/a",
// "/a/b", ... and `path` itself.
std::vector<std::string> objectsOnPath(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return {};
        absolute = std::string(cwd) + "/" + absolute;
    }
    std::vector<std::string> objects{"/"};
    std::string so_far;
    std::size_t at = 0;
    while (at < absolute.size()) {
        const std::size_t end = absolute.find('/', at);
        const std::string part = absolute.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? absolute.size() : end + 1;
        if (part.empty() || part == ".") continue;
        so_far += "/" + part;
        objects.push_back(so_far);
    }
    return objects;
}

// What another account than root may do to `object` in `role`, whose owner
// and mode are `st` (a link: its owner only), or nothing.
std::optional<UntrustedChange> judge(const std::string& object, const struct stat& st, PathRole role) {
    const bool link = S_ISLNK(st.st_mode);
    const bool sticky = (st.st_mode & S_ISVTX) != 0 && S_ISDIR(st.st_mode);
    const bool modeCounts = !link && !(role == PathRole::folderAbove && sticky);
    const bool groupWrites = modeCounts && (st.st_mode & S_IWGRP);
    const bool othersWrite = modeCounts && (st.st_mode & S_IWOTH);
    if (st.st_uid == 0 && !groupWrites && !othersWrite) return std::nullopt;

    std::string fix;
    if (st.st_uid != 0) fix = std::string(link ? "chown -h" : "chown") + " root:root " + quoted(object);
    if (groupWrites || othersWrite) {
        if (!fix.empty()) fix += " && ";
        fix += std::string("chmod ") + (groupWrites && othersWrite ? "go-w " : groupWrites ? "g-w " : "o-w ") +
               quoted(object);
    }
    const char* written = role == PathRole::file ? "write it" : "add, delete or rename what is in it";
    if (st.st_uid != 0) return UntrustedChange{object, role, userText(st.st_uid), "owns it", fix};
    if (othersWrite) return UntrustedChange{object, role, "every user (others)", written, fix};
    return UntrustedChange{object, role, groupText(st.st_gid), written, fix};
}

// Something on the way that cannot be read or opened (`error`), or that
// does not lead where it should (`why`): it counts as changeable.
UntrustedChange unreadable(const std::string& object, PathRole role, int error) {
    return UntrustedChange{object, role, "an account it cannot tell",
                           std::string("its owner and mode cannot be read: ") + std::strerror(error),
                           "ls -ld " + quoted(object)};
}
UntrustedChange unresolved(const std::string& object, PathRole role, const std::string& why) {
    return UntrustedChange{object, role, "an account it cannot tell", "it cannot be resolved: " + why,
                           "ls -ld " + quoted(object)};
}

// The role of the object at `index` on a chain of `count` objects whose
// last is in `lastRole` (a folder that holds a file, or the file).
PathRole roleAt(std::size_t index, std::size_t count, PathRole lastRole) {
    return roleOnPath(index, lastRole == PathRole::file ? count : count + 1);
}

std::string lastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The objects on `path` as it is given, each by its name and taken as
// itself (a link: its owner), the last in `lastRole`. A file that is
// missing there (`missing` set) is judged by the folder that would hold
// it and those above.
std::optional<UntrustedChange> judgeAsGiven(const std::string& path, PathRole lastRole, bool& missing) {
    std::vector<std::string> objects = objectsOnPath(path);
    if (objects.empty()) return unreadable(path, lastRole, errno);
    struct stat st {};
    missing = lastRole == PathRole::file && objects.size() > 1 && ::lstat(objects.back().c_str(), &st) != 0 &&
              errno == ENOENT;
    if (missing) {
        objects.pop_back();
        lastRole = PathRole::holdingFolder;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const PathRole role = roleAt(i, objects.size(), lastRole);
        if (::lstat(objects[i].c_str(), &st) != 0) return unreadable(objects[i], role, errno);
        if (auto change = judge(objects[i], st, role)) return change;
    }
    return std::nullopt;
}

// The object open as `fd` (reached as `named`) in `role`, and every folder
// on its final path, each reached from the root by a descriptor that
// follows no link; the last name there must lead to `fd`'s object.
std::optional<UntrustedChange> judgeAsReached(int fd, const std::string& named, PathRole role) {
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return unreadable(named, role, errno);
    char final[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), final, PATH_MAX);
    if (n <= 0 || final[0] != '/') return unresolved(named, role, "the system does not tell its path");
    const std::string reached(final, static_cast<std::size_t>(n));
    if (auto change = judge(reached, mine, role)) return change;

    const std::vector<std::string> objects = objectsOnPath(reached);
    // The root itself, judged above.
    if (objects.size() < 2) return std::nullopt;
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return unreadable("/", roleAt(0, objects.size(), role), errno);
    std::optional<UntrustedChange> change;
    for (std::size_t i = 0; !change && i < objects.size(); ++i) {
        const PathRole at = roleAt(i, objects.size(), role);
        struct stat st {};
        if (i + 1 == objects.size()) {
            // The name the object was reached by, in the folder judged.
            if (::fstatat(folder, lastName(objects[i]).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                st.st_dev != mine.st_dev || st.st_ino != mine.st_ino) {
                change = unresolved(objects[i], at, "another object took its name");
            }
            break;
        }
        if (i > 0) {
            const int next =
                ::openat(folder, lastName(objects[i]).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = next;
            if (folder < 0) return unresolved(objects[i], at, std::strerror(errno));
        }
        if (::fstat(folder, &st) != 0) {
            change = unreadable(objects[i], at, errno);
        } else {
            change = judge(objects[i], st, at);
        }
    }
    ::close(folder);
    return change;
}

int openNoLink(int folder, const std::string& name, int flags, bool link) {
    return ::openat(folder, name.c_str(), flags | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
}

TrustHalf::Opened opened(int fd, const std::string& named, PathRole role) {
    TrustHalf::Opened result;
    result.change = judgeAsReached(fd, named, role);
    if (result.change) {
        ::close(fd);
        return result;
    }
    result.handle = fd;
    result.usePath = "/proc/self/fd/" + std::to_string(fd);
    return result;
}

// The object `name` in the open folder `folder` (at `folderPath`), in
// `role`: its link, when it is one, judged by its owner and then followed;
// kNone without a change when nothing, or something of another kind, is
// there.
TrustHalf::Opened openIn(int folder, const std::string& folderPath, const std::string& name, PathRole role,
                         int flags) {
    const std::string path = pathInFolder(folderPath, name);
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return {TrustHalf::kNone, {}, unreadable(path, role, errno)};
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link) {
        if (auto change = judge(path, st, role)) return {TrustHalf::kNone, {}, change};
    }
    const int fd = openNoLink(folder, name, flags, link);
    if (fd < 0) {
        if (errno == ENOTDIR || (errno == ENOENT && !link)) return {};
        return {TrustHalf::kNone, {}, unresolved(path, role, std::strerror(errno))};
    }
    return opened(fd, path, role);
}

constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;

}  // namespace

bool runsElevated() { return ::geteuid() == 0; }

namespace TrustHalf {

Opened openFile(const std::string& path) {
    bool missing = false;
    if (auto change = judgeAsGiven(path, PathRole::file, missing)) return {kNone, {}, change};
    int fd = ::open(path.c_str(), kFileFlags | O_NOFOLLOW | O_CLOEXEC);
    // A link: its owner, judged above, is trusted.
    if (fd < 0 && errno == ELOOP) fd = ::open(path.c_str(), kFileFlags | O_CLOEXEC);
    if (fd >= 0) return opened(fd, path, PathRole::file);
    if (errno == ENOENT && missing) {
        // Judged by the folder that would hold it, as reached.
        const std::string folder = folderOfPath(path, '/');
        const int held = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (held < 0) return {kNone, {}, unreadable(folder, PathRole::holdingFolder, errno)};
        Opened result;
        result.change = judgeAsReached(held, folder, PathRole::holdingFolder);
        ::close(held);
        return result;
    }
    return {kNone, {}, unresolved(path, PathRole::file, std::strerror(errno))};
}

Opened openFolder(const std::string& path) {
    bool missing = false;
    if (auto change = judgeAsGiven(path, PathRole::holdingFolder, missing)) return {kNone, {}, change};
    int fd = ::open(path.c_str(), kFolderFlags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) fd = ::open(path.c_str(), kFolderFlags | O_CLOEXEC);
    if (fd < 0) return {kNone, {}, unreadable(path, PathRole::holdingFolder, errno)};
    return opened(fd, path, PathRole::holdingFolder);
}

Opened openFolderIn(std::intptr_t folder, const std::string& folderPath, const std::string& name) {
    // Made with the rights a plain mkdir gives; whatever is there stays.
    (void)::mkdirat(static_cast<int>(folder), name.c_str(), 0777);
    return openIn(static_cast<int>(folder), folderPath, name, PathRole::holdingFolder, kFolderFlags);
}

Opened openFileIn(std::intptr_t folder, const std::string& folderPath, const std::string& name) {
    return openIn(static_cast<int>(folder), folderPath, name, PathRole::file, kFileFlags);
}

bool createNewFileIn(std::intptr_t folder, const std::string&, const std::string& name, std::string_view content) {
    const int dir = static_cast<int>(folder);
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !content.empty()) {
        const ssize_t w = ::write(fd, content.data(), content.size());
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) content.remove_prefix(static_cast<std::size_t>(w));
    }
    ::close(fd);
    if (!ok) (void)::unlinkat(dir, name.c_str(), 0);
    return ok;
}

void close(std::intptr_t handle) {
    if (handle != kNone) ::close(static_cast<int>(handle));
}

std::vector<std::string> librariesBeside(const std::string&) { return {}; }

std::string wholeFolderFix(const std::string& folder) {
    return "chown -R root:root " + quoted(folder) + " && chmod -R go-w " + quoted(folder);
}

}  // namespace TrustHalf

}  // namespace Zorv::Platform
