/*
 * Pins the module by the address of a function inside it, so no file name is needed.
 */
#include "fminterface/ModulePin.h"

#include <windows.h>

namespace Standin {

void pinThisModule() {
    HMODULE module = nullptr;
    (void)::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
        reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&pinThisModule)), &module);
}

}  // namespace Standin
