#include "app/PasswordBox_win32.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>
#include <utility>

#include "common/AccessibleBase_win32.h"

namespace {

// The system's object for the box, with what could give the key away replaced:
// the name is the label's, the value is refused as the system's own password
// proxy refuses it, and the state says the text is protected.
class PasswordAccessible final : public AccessibleBase {
public:
    PasswordAccessible(IAccessible* standard, std::wstring name)
        : standard_(standard), name_(std::move(name)) {}

    ~PasswordAccessible() override { standard_->Release(); }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
        *name = SysAllocString(name_.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        VariantInit(role);
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_TEXT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = standard_->get_accState(child, state);
        if (result == S_OK && state->vt == VT_I4) state->lVal |= STATE_SYSTEM_PROTECTED;
        return result;
    }

    // The rest tells nothing of the text: the system's answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
        return standard_->get_accParent(p);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
        return standard_->get_accChildCount(n);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override {
        return standard_->get_accChild(c, p);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* s) override {
        return standard_->get_accHelp(c, s);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, LONG* t) override {
        return standard_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* s) override {
        return standard_->get_accKeyboardShortcut(c, s);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* v) override {
        return standard_->get_accFocus(v);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* v) override {
        return standard_->get_accSelection(v);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* s) override {
        return standard_->get_accDefaultAction(c, s);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG f, VARIANT c) override {
        return standard_->accSelect(f, c);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override {
        return standard_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG d, VARIANT s, VARIANT* e) override {
        return standard_->accNavigate(d, s, e);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* v) override {
        return standard_->accHitTest(x, y, v);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override {
        return standard_->accDoDefaultAction(c);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_ACCESSDENIED; }

private:
    IAccessible* standard_;
    std::wstring name_;
};

LRESULT AnswerGetObject(HWND box, WPARAM flags, const wchar_t* name) {
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(box, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    auto* guarded = new PasswordAccessible(standard, name);
    const LRESULT answer = HandOverAccessible(guarded, flags);
    guarded->Release();
    return answer;
}

LRESULT CALLBACK PasswordBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR name) {
    switch (msg) {
    case WM_NCDESTROY:
        RemoveWindowSubclass(box, PasswordBoxProc, 0);
        delete[] reinterpret_cast<wchar_t*>(name);
        break;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
            if (const LRESULT answer =
                    AnswerGetObject(box, wParam, reinterpret_cast<const wchar_t*>(name)))
                return answer;
        }
        break;
    case WM_GETTEXT:
        if (InSendMessage()) {
            if (lParam && wParam > 0) reinterpret_cast<wchar_t*>(lParam)[0] = L'\0';
            return 0;
        }
        break;
    case WM_GETTEXTLENGTH:
        if (InSendMessage()) return 0;
        break;
    }
    return DefSubclassProc(box, msg, wParam, lParam);
}

}  // namespace

void GuardPasswordBox(HWND box, const wchar_t* name) {
    const size_t length = wcslen(name) + 1;
    auto* copy = new wchar_t[length];
    wcscpy(copy, name);
    if (!SetWindowSubclass(box, PasswordBoxProc, 0, reinterpret_cast<DWORD_PTR>(copy)))
        delete[] copy;
}
