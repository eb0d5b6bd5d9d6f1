/*
 * Keys each string by its own address, so an unknown handle is only compared, never dereferenced.
 */
#include "fminterface/ResultObjects.h"

namespace Standin {

void* ResultObjects::create() {
    auto object = std::make_unique<std::string>();
    // Taken before the move, which leaves `object` null.
    void* handle = object.get();
    live_.emplace(handle, std::move(object));
    return handle;
}

std::string* ResultObjects::find(void* handle) {
    const auto it = live_.find(handle);
    return it == live_.end() ? nullptr : it->second.get();
}

bool ResultObjects::destroy(void* handle) {
    return live_.erase(handle) != 0;
}

}  // namespace Standin
