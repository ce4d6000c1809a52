#pragma once
// What every accessible object of the program shares: one reference count,
// IUnknown answering for IAccessible, and IDispatch without type information
// (screen readers call IAccessible directly). A subclass answers IAccessible's
// own questions and lets go of what it holds in its destructor.

#include <windows.h>

#include <oleacc.h>

class AccessibleBase : public IAccessible {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

protected:
    AccessibleBase() = default;
    virtual ~AccessibleBase() = default;
    AccessibleBase(const AccessibleBase&) = delete;
    AccessibleBase& operator=(const AccessibleBase&) = delete;

private:
    LONG refs_ = 1;
};

// Answers WM_GETOBJECT with `object` (flags: the message's wParam): the
// hand-over goes through COM, which the window's thread may not have started.
// 0 (the system's own answer) when it cannot be handed over.
inline LRESULT HandOverAccessible(IAccessible* object, WPARAM flags) {
    LRESULT answer = LresultFromObject(__uuidof(IAccessible), flags, object);
    if (answer == CO_E_NOTINITIALIZED) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        answer = LresultFromObject(__uuidof(IAccessible), flags, object);
    }
    return answer > 0 ? answer : 0;
}
