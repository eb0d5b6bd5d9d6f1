/*
 * Gives a screen reader an accessible object for one of our windows. answerGetObject asks Windows
 * for its standard object, wraps it in an AccessibleClient and returns the marshalled answer;
 * later questions arrive as calls on that wrapper. The wrapper finds the control by its window
 * handle, answers names, roles and parts from it, and hands the rest to the system's object. The
 * system functions sit in one shared table that must be ready before a wrapper exists, because the
 * wrapper's text answers allocate through it.
 */
#include "ui/win32/Win32Accessible.h"

#include <oleacc.h>

#include <string>

#include "platform/windows/SystemFolder.h"
#include "ui/win32/Win32Control.h"

namespace Zorv::Ui::Win32 {

namespace {

// What answering a screen reader takes of the system, loaded from the
// system folder at its first question, not at start: a window that no
// screen reader reads starts no COM and loads none of it (which took a
// tenth of the window's start under wine). Oleacc is no known DLL, so it
// comes from the system folder only; ole32 and oleaut32 do too.
struct Accessibility {
    using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
    using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);

    CreateStdAccessibleObjectFn createStandard = nullptr;
    LresultFromObjectFn answer = nullptr;
    SysAllocStringLenFn allocString = nullptr;
    // True once the three pointers above are set and the thread has COM. answerGetObject checks it
    // before making a wrapper, so text() can call allocString without a check.
    bool ready = false;
};

// Loaded, and COM started on the window thread (every call comes from
// it), at the first call; kept until the process ends, when a screen
// reader may still hold an answer.
const Accessibility& accessibility() {
    // Built once, by the static's initialiser. A failed load is kept as well, so later questions
    // get 0 at once instead of trying again.
    static const Accessibility loaded = [] {
        Accessibility a;
        a.createStandard = Platform::systemFunction<Accessibility::CreateStdAccessibleObjectFn>(
            L"oleacc.dll", "CreateStdAccessibleObject");
        a.answer = Platform::systemFunction<Accessibility::LresultFromObjectFn>(L"oleacc.dll", "LresultFromObject");
        a.allocString = Platform::systemFunction<Accessibility::SysAllocStringLenFn>(L"oleaut32.dll", "SysAllocStringLen");
        const auto startCom = Platform::systemFunction<Accessibility::CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
        // The objects cross to the screen reader through COM: an
        // apartment, or one the thread is in already.
        const HRESULT started = startCom ? startCom(nullptr, COINIT_APARTMENTTHREADED) : E_NOTIMPL;
        // Starting COM a second time on the thread gives S_FALSE, which counts as success;
        // RPC_E_CHANGED_MODE means the thread already runs COM in another mode, which serves as
        // well.
        a.ready = a.createStandard && a.answer && a.allocString && (SUCCEEDED(started) || started == RPC_E_CHANGED_MODE);
        return a;
    }();
    return loaded;
}

// Child id 0 stands for the control itself; a variant of another type does not count as it.
bool isSelf(const VARIANT& id) { return id.vt == VT_I4 && id.lVal == CHILDID_SELF; }

// Hands out a new BSTR that the caller must free. Empty text leaves null and gives S_FALSE, a
// success code that means there is nothing to tell.
HRESULT text(const std::wstring& value, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (value.empty()) return S_FALSE;
    *out = accessibility().allocString(value.data(), static_cast<UINT>(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The old content of the variant is overwritten, not freed, since an out argument holds nothing on
// entry.
HRESULT number(LONG value, VARIANT* out) {
    if (!out) return E_POINTER;
    *out = VARIANT{};
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

// Wraps the system's object for one window. The ids of parts follow our control's own count, so
// questions about a part are answered here and not passed on.
class AccessibleClient final : public IAccessible {
public:
    // Takes over the caller's reference to `system`, which the destructor gives back.
    AccessibleClient(HWND window, IAccessible* system) : window_(window), system_(system) {}
    AccessibleClient(const AccessibleClient&) = delete;
    AccessibleClient& operator=(const AccessibleClient&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves for all
        // three.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // Without its own enumerator, a client asks for the parts one by
        // one (get_accChild), which answers for them.
        if (iid == __uuidof(IEnumVARIANT) && parts() > 0) return E_NOINTERFACE;
        if (iid == __uuidof(IEnumVARIANT) || iid == __uuidof(IOleWindow)) return system_->QueryInterface(iid, out);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object may be gone by the return.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: the system's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return system_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return system_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return system_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* error, UINT* argument) override {
        return system_->Invoke(id, iid, locale, flags, params, result, error, argument);
    }

    // IAccessible: ours where the control says, else the system's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return system_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        // This way is also taken when the window is gone, since parts() is 0 then.
        if (parts() == 0) return system_->get_accChildCount(count);
        if (!count) return E_POINTER;
        *count = parts();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override {
        if (part(id) < 0) return system_->get_accChild(id, child);
        // A null child with S_FALSE tells the client to keep asking this object, passing the
        // part's id.
        if (!child) return E_POINTER;
        *child = nullptr;
        return S_FALSE;  // a simple element of ours, no object
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override {
        // Looked up at each call, as a client may keep this object longer than the window lives;
        // without a control the system's object answers.
        const Win32Control* c = control();
        if (c && isSelf(id)) return text(c->accessibleName(), name);
        if (c && part(id) >= 0) return text(c->accessiblePartName(part(id)), name);
        return system_->get_accName(id, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override {
        // A part has a name, a role, a state and a place. For its value, as for the description,
        // help and the like below, DISP_E_MEMBERNOTFOUND says that the element has no such
        // property.
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->get_accValue(id, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* description) override {
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->get_accDescription(id, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override {
        const Win32Control* c = control();
        if (c && isSelf(id)) return number(c->accessibleRole(), role);
        if (c && part(id) >= 0) return number(ROLE_SYSTEM_STATICTEXT, role);
        return system_->get_accRole(id, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
        // The control's own state, such as having the focus, stays the system's to tell.
        if (part(id) >= 0) return number(STATE_SYSTEM_READONLY, state);
        return system_->get_accState(id, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* help) override {
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->get_accHelp(id, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT id, LONG* topic) override {
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->get_accHelpTopic(file, id, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* shortcut) override {
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->get_accKeyboardShortcut(id, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* id) override { return system_->get_accFocus(id); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* id) override { return system_->get_accSelection(id); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override {
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->get_accDefaultAction(id, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT id) override {
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->accSelect(flags, id);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT id) override {
        const Win32Control* c = control();
        if (!c || part(id) < 0) return system_->accLocation(left, top, width, height, id);
        if (!left || !top || !width || !height) return E_POINTER;
        RECT r = c->accessiblePartRect(part(id));
        // Turns client coordinates into the screen coordinates accLocation must give, taking the
        // rectangle as two points. With the client area's corner at 300,200 on the screen, a part
        // from 100,4 to 180,20 becomes 400,204 to 480,220, told as width 80 and height 16.
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (part(start) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* id) override {
        return system_->accHitTest(x, y, id);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
        if (part(id) >= 0) return DISP_E_MEMBERNOTFOUND;
        return system_->accDoDefaultAction(id);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT id, BSTR name) override { return system_->put_accName(id, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT id, BSTR value) override {
        return system_->put_accValue(id, value);
    }

private:
    // Private, so that outside code can end the object only through Release.
    ~AccessibleClient() { system_->Release(); }

    // Null once the control is gone.
    const Win32Control* control() const { return IsWindow(window_) ? Win32Control::of(window_) : nullptr; }
    // A count of 0 makes part() refuse every id, so the calls that test it go to the system's
    // object.
    LONG parts() const {
        const Win32Control* c = control();
        return c ? c->accessiblePartCount() : 0;
    }
    // The part `id` names, from 0; -1 for the control itself or another.
    int part(const VARIANT& id) const {
        // Ids count from 1 and indexes from 0: with two parts, id 1 gives 0, id 2 gives 1, and 0
        // or 3 gives -1.
        if (id.vt != VT_I4 || id.lVal < 1 || id.lVal > parts()) return -1;
        return static_cast<int>(id.lVal - 1);
    }

    // Not owned; the window may be destroyed while a client still holds this object.
    HWND window_;
    IAccessible* system_;
    // Starts at 1 for the creator, who must call Release once.
    LONG references_ = 1;
};

}  // namespace

// Returns 0 when there is no answer of ours: another object was asked for, the functions or COM
// could not be had, or a call failed.
LRESULT answerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
    // Only the low 32 bits are compared, since the id is a negative 32-bit number that may reach a
    // 64-bit lParam with or without its sign extended: 0xFFFFFFFC and 0xFFFFFFFFFFFFFFFC both
    // match. Testing this first keeps requests for other objects from loading the libraries.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return 0;
    const Accessibility& a = accessibility();
    if (!a.ready) return 0;
    IAccessible* system = nullptr;
    if (FAILED(a.createStandard(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&system))) ||
        !system) {
        return 0;
    }
    auto* ours = new AccessibleClient(window, system);
    // wParam must go in just as it came with the request. On success the result is the value the
    // window procedure has to return.
    const LRESULT result = a.answer(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(ours));
    // If no answer was made, this drops the last reference, and the wrapper and its hold on the
    // system's object go with it.
    ours->Release();  // the answer holds its own reference
    // A negative result is an error code, which must not reach the asking side as an answer.
    return result < 0 ? 0 : result;
}

}  // namespace Zorv::Ui::Win32
