#pragma once
// The registry of live result objects. Handles are the addresses of heap
// objects; only handles made here and not yet destroyed are honoured. One
// thread at a time: the library's entry points hold its lock.

#include <memory>
#include <string>
#include <unordered_map>

namespace Standin {

class ResultObjects {
public:
    void* create();
    // Null for an unknown handle.
    std::string* find(void* handle);
    // False for an unknown handle.
    bool destroy(void* handle);

private:
    std::unordered_map<void*, std::unique_ptr<std::string>> live_;
};

}  // namespace Standin
