// The elevated run's rule on POSIX: root alone may change what a run as
// root loads and runs (see platform/Trust.h).
#include "platform/Trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

// What another account than root may do to `object` in `role`, or nothing.
std::optional<UntrustedChange> judge(const std::string& object, PathRole role, bool followLink) {
    struct stat st {};
    if ((followLink ? ::stat(object.c_str(), &st) : ::lstat(object.c_str(), &st)) != 0) {
        return UntrustedChange{object, role, "an account it cannot tell",
                               std::string("its owner and mode cannot be read: ") + std::strerror(errno),
                               "ls -ld " + quoted(object)};
    }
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

}  // namespace

bool runsElevated() { return ::geteuid() == 0; }

std::optional<UntrustedChange> untrustedChange(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    const std::string real = resolved;
    std::free(resolved);

    // As given, each link taken as itself; then as resolved.
    const auto judgeChain = [](const std::vector<std::string>& objects,
                               bool follow) -> std::optional<UntrustedChange> {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (auto change = judge(objects[i], roleOnPath(i, objects.size()), follow)) return change;
        }
        return std::nullopt;
    };
    if (auto change = judgeChain(objectsOnPath(path), false)) return change;
    return judgeChain(objectsOnPath(real), true);
}

}  // namespace Zorv::Platform
