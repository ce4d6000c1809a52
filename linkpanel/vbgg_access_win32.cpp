// What a screen reader finds in the link panel. The panel draws its search button
// and links itself, so the system's proxy for it would show an empty client area;
// this object shows them as a push button and links. Child 1 is the search box, a
// standard edit with the system's own object; children 2 to 7 are the search
// button and the five links, simple elements answered here. The panel itself
// (CHILDID_SELF) is left to the system's client object.

#include <windows.h>

#include <oleacc.h>

#include <utility>

#include "common/AccessibleBase_win32.h"
#include "linkpanel/OpenUrl.h"
#include "linkpanel/vbgg_items_win32.h"

namespace vbgg {

namespace {

using items::ItemOfChild;
using items::kSearchBoxChild;
// Child ids run from 1 without a gap, so the id of the last item is also the number of children:
// the search box is 1, the six drawn items are 2 to 7, and the count is 7. accNavigate uses it as
// the highest valid id, so a gap in the ids would break both uses.
const LONG kChildCount = items::ChildId(items::kCount - 1);

LONG ChildOfItem(int item) { return items::ChildId(item); }

// What screen readers say for the default action of a link and of a push button
// on a Chinese system.
constexpr wchar_t kLinkAction[] = L"跳转";
constexpr wchar_t kButtonAction[] = L"按";

// The BSTR is a fresh copy that the client frees, so text need only live until this returns. On
// failure *out is null, never a stale pointer.
HRESULT GiveText(const wchar_t* text, BSTR* out) {
    *out = SysAllocString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Overwrites the VARIANT without clearing it, so it must hold nothing that needs releasing;
// callers run VariantInit on it first.
void SetChild(VARIANT* out, LONG child) {
    out->vt = VT_I4;
    out->lVal = child;
}

// Methods that look at a child id check in one order: output pointers, then clearing the outputs,
// then Alive, then the VARIANT's type, then who answers. Clearing comes before the checks that can
// fail, so a client that ignores the result still reads an empty value.
class PanelAccessible final : public AccessibleBase {
public:
    explicit PanelAccessible(HWND panel) : panel_(panel) {
        // If this yields no object, standard_ stays null; each use tests for that and answers
        // S_FALSE, while the button and the links go on working.
        CreateStdAccessibleObject(panel, OBJID_CLIENT, __uuidof(IAccessible),
                                  reinterpret_cast<void**>(&standard_));
    }

    ~PanelAccessible() override { Disconnect(); }

    // A client may keep its reference after the panel's window is gone. With panel_ null, Alive
    // fails and such a client gets CO_E_OBJNOTCONNECTED instead of reaching a dead window. A
    // second call does no harm, which the destructor relies on, since it disconnects again.
    void Disconnect() {
        panel_ = nullptr;
        // The member is null before Release runs, so a call that comes back in during the release
        // cannot use the old pointer.
        if (standard_) std::exchange(standard_, nullptr)->Release();
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        return standard_ ? standard_->get_accParent(parent) : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        *count = kChildCount;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        // The search box is a full object with a reference the client must release, unlike the
        // other children, which a client reaches by asking this object with their id.
        if (child.lVal == kSearchBoxChild) return SearchBoxObject(out);
        // The button and the links are simple elements of this object.
        return ItemOfChild(child.lVal) != items::kNone ? S_FALSE : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, &IAccessible::get_accName,
                    [](int item, BSTR* out) { return GiveText(items::Caption(item), out); });
    }

    // A link's value is its address, as browsers give theirs.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Text(child, value, &IAccessible::get_accValue, [](int item, BSTR* out) {
            // Text has already set the value to null, so S_FALSE here means that the button has no
            // value.
            if (!items::IsLink(item)) return S_FALSE;
            // LinkUrl counts from 0 and throws outside 0 to 4, so the links must be five items in
            // a row in the order of its cases: item kFirstLink + 2 gives index 2, the ranking
            // page. An exception must not leave a COM method.
            const std::u16string url = LinkUrl(item - items::kFirstLink);
            return GiveText(reinterpret_cast<const wchar_t*>(url.c_str()), out);
        });
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return Text(child, out, &IAccessible::get_accDescription,
                    [](int, BSTR*) { return S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        VariantInit(role);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF || child.lVal == kSearchBoxChild)
            return Delegate(child.lVal, [&](IAccessible* a, VARIANT self) {
                return a->get_accRole(self, role);
            });
        const int item = ItemOfChild(child.lVal);
        if (item == items::kNone) return E_INVALIDARG;
        SetChild(role, items::IsLink(item) ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_PUSHBUTTON);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        VariantInit(state);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF || child.lVal == kSearchBoxChild)
            return Delegate(child.lVal, [&](IAccessible* a, VARIANT self) {
                return a->get_accState(self, state);
            });
        const int item = ItemOfChild(child.lVal);
        if (item == items::kNone) return E_INVALIDARG;
        LONG bits = 0;
        // A hidden or disabled panel cannot take the focus, so its items are then not reported as
        // focusable. accSelect makes the same two tests, which keeps what is reported in step with
        // what is accepted. IsWindowVisible also fails when a parent window is hidden.
        if (!IsWindowVisible(panel_)) {
            bits |= STATE_SYSTEM_INVISIBLE;
        } else if (!IsWindowEnabled(panel_)) {
            bits |= STATE_SYSTEM_UNAVAILABLE;
        } else {
            bits |= STATE_SYSTEM_FOCUSABLE;
            if (items::Focused(panel_) == item) bits |= STATE_SYSTEM_FOCUSED;
        }
        // Added whatever the panel's condition: a link in a disabled panel reports unavailable and
        // linked together.
        if (items::IsLink(item)) bits |= STATE_SYSTEM_LINKED;
        SetChild(state, bits);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
        return Text(child, out, &IAccessible::get_accHelp, [](int, BSTR*) { return S_FALSE; });
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        // Needs nothing from the panel, so it answers the same after Disconnect, and either
        // pointer may be null.
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return Text(child, out, &IAccessible::get_accKeyboardShortcut,
                    [](int, BSTR*) { return S_FALSE; });
    }

    // The item with the focus mark while the panel has the keyboard; the search
    // box's object while the box has it.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        // GetFocus sees only the calling thread's windows, so this must run on the panel's thread;
        // elsewhere the answer would be that nothing here has the focus.
        const HWND owner = GetFocus();
        if (owner == panel_) {
            const int item = items::Focused(panel_);
            SetChild(focus, item == items::kNone ? CHILDID_SELF : ChildOfItem(item));
            return S_OK;
        }
        // Without the test of owner, no focus window and no search box would compare equal, null
        // with null.
        if (owner && owner == items::SearchBox(panel_)) {
            IDispatch* box = nullptr;
            if (SearchBoxObject(&box) != S_OK) return S_FALSE;
            focus->vt = VT_DISPATCH;
            // The reference from SearchBoxObject passes to the client inside the VARIANT, so it is
            // not released here.
            focus->pdispVal = box;
            return S_OK;
        }
        return S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        return Alive() ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Text(child, action, &IAccessible::get_accDefaultAction, [](int item, BSTR* out) {
            return GiveText(items::IsLink(item) ? kLinkAction : kButtonAction, out);
        });
    }

    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF || child.lVal == kSearchBoxChild)
            return Delegate(child.lVal, [&](IAccessible* a, VARIANT self) {
                return a->accSelect(flags, self);
            });
        const int item = ItemOfChild(child.lVal);
        if (item == items::kNone) return E_INVALIDARG;
        // The flags must be exactly this one; a combination such as taking focus and selection
        // together is refused.
        if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;  // nothing here is selectable
        if (!IsWindowVisible(panel_) || !IsWindowEnabled(panel_)) return S_FALSE;
        items::Focus(panel_, item);
        return S_OK;
    }

    // Screen coordinates, as every client expects.
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF || child.lVal == kSearchBoxChild)
            return Delegate(child.lVal, [&](IAccessible* a, VARIANT self) {
                return a->accLocation(left, top, width, height, self);
            });
        const int item = ItemOfChild(child.lVal);
        if (item == items::kNone) return E_INVALIDARG;
        RECT rect = items::Rect(panel_, item);
        // A RECT is two POINTs, so a count of 2 maps both corners. With the client area's origin
        // at (300, 200) on the screen, an item at 10, 20, 110, 40 becomes 310, 220, 410, 240: left
        // 310, top 220, width 100, height 20.
        MapWindowPoints(panel_, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }

    // In the panel's order: search box, search button, links.
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        VariantInit(end);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (start.vt != VT_I4) return E_INVALIDARG;
        LONG target = 0;
        if (start.lVal == CHILDID_SELF) {
            // Only the first and last child are found here. Other directions from the panel itself
            // lead to its neighbours among windows, which the system's object knows.
            if (direction == NAVDIR_FIRSTCHILD)
                target = kSearchBoxChild;
            else if (direction == NAVDIR_LASTCHILD)
                target = kChildCount;
            else
                return standard_ ? standard_->accNavigate(direction, start, end) : S_FALSE;
        } else {
            if (start.lVal < kSearchBoxChild || start.lVal > kChildCount) return E_INVALIDARG;
            if (direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT)
                target = start.lVal + 1;
            else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_LEFT)
                target = start.lVal - 1;
            else
                return S_FALSE;
            // Stops at both ends instead of wrapping: next from 7 gives 8, and previous from 1
            // gives 0, which is CHILDID_SELF and would wrongly name the panel as the search box's
            // neighbour.
            if (target < kSearchBoxChild || target > kChildCount) return S_FALSE;
        }
        if (target == kSearchBoxChild) {
            IDispatch* box = nullptr;
            if (SearchBoxObject(&box) != S_OK) return S_FALSE;
            end->vt = VT_DISPATCH;
            end->pdispVal = box;
            return S_OK;
        }
        SetChild(end, target);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        VariantInit(hit);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        POINT at{x, y};
        ScreenToClient(panel_, &at);
        RECT client;
        GetClientRect(panel_, &client);
        if (!PtInRect(&client, at)) return S_FALSE;
        // Two coordinate systems meet here: items::At takes the client point, while the search box
        // is compared with the original x and y because GetWindowRect gives screen coordinates.
        const int item = items::At(panel_, at);
        if (item != items::kNone) {
            SetChild(hit, ChildOfItem(item));
            return S_OK;
        }
        RECT box;
        GetWindowRect(items::SearchBox(panel_), &box);
        IDispatch* boxObject = nullptr;
        // The object is made only when the point lies in the box. If it cannot be made, the panel
        // itself is the answer.
        if (PtInRect(&box, POINT{x, y}) && SearchBoxObject(&boxObject) == S_OK) {
            hit->vt = VT_DISPATCH;
            hit->pdispVal = boxObject;
            return S_OK;
        }
        SetChild(hit, CHILDID_SELF);
        return S_OK;
    }

    // Opens the item as a click does, after this call has returned: a page may take
    // the shell a while, and the caller may be another program waiting on us.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF || child.lVal == kSearchBoxChild)
            return Delegate(child.lVal, [&](IAccessible* a, VARIANT self) {
                return a->accDoDefaultAction(self);
            });
        const int item = ItemOfChild(child.lVal);
        if (item == items::kNone) return E_INVALIDARG;
        if (!IsWindowVisible(panel_) || !IsWindowEnabled(panel_)) return S_FALSE;
        // S_OK means only that the opening was requested; OpenUrl swallows failures, so the client
        // never learns of them.
        items::PostOpen(panel_, item);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Asked afresh on each call, since a window can go away between two calls of a client. The
    // null test comes first, so IsPanel is never given the handle Disconnect cleared.
    bool Alive() const { return panel_ && items::IsPanel(panel_); }

    // The search box's own object: the system's, for its window.
    HRESULT SearchBoxObject(IDispatch** out) const {
        *out = nullptr;
        // Needs a live panel_, so callers check Alive first. S_OK comes only with a non-null
        // object whose reference the caller owns; each failure becomes S_FALSE.
        const HWND box = items::SearchBox(panel_);
        if (!box) return S_FALSE;
        return CreateStdAccessibleObject(box, OBJID_WINDOW, __uuidof(IDispatch),
                                         reinterpret_cast<void**>(out)) == S_OK &&
                       *out
                   ? S_OK
                   : S_FALSE;
    }

    // The panel itself goes to the system's client object, the search box to its
    // own object; both asked about themselves.
    template <class Call>
    HRESULT Delegate(LONG child, Call call) const {
        VARIANT self;
        VariantInit(&self);
        // The id is rewritten because it means something else to the other object: the search box
        // is child 1 here but 0, CHILDID_SELF, to itself.
        SetChild(&self, CHILDID_SELF);
        if (child == CHILDID_SELF) return standard_ ? call(standard_, self) : S_FALSE;
        IDispatch* box = nullptr;
        if (SearchBoxObject(&box) != S_OK) return S_FALSE;
        IAccessible* boxAccessible = nullptr;
        HRESULT result =
            box->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&boxAccessible));
        // QueryInterface took a reference of its own, so this one can go whether or not it
        // succeeded.
        box->Release();
        if (FAILED(result) || !boxAccessible) return S_FALSE;
        result = call(boxAccessible, self);
        boxAccessible->Release();
        return result;
    }

    // The shared path of the text properties. forward names the IAccessible method to repeat on
    // the system's object for the panel or the search box; own answers for a drawn item and is
    // called only with a valid one, so it need not check.
    template <class Own>
    HRESULT Text(VARIANT child, BSTR* out,
                 HRESULT (STDMETHODCALLTYPE IAccessible::*forward)(VARIANT, BSTR*), Own own) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF || child.lVal == kSearchBoxChild)
            return Delegate(child.lVal,
                            [&](IAccessible* a, VARIANT self) { return (a->*forward)(self, out); });
        const int item = ItemOfChild(child.lVal);
        if (item == items::kNone) return E_INVALIDARG;
        return own(item, out);
    }

    HWND panel_;
    // An owned reference, released in Disconnect; may be null.
    IAccessible* standard_ = nullptr;
};

}  // namespace

IAccessible* NewPanelAccessible(HWND panel) { return new PanelAccessible(panel); }

void DisconnectPanelAccessible(IAccessible* accessible) {
    // The cast is unchecked, so accessible must come from NewPanelAccessible. The caller's own
    // reference is not released here.
    if (accessible) static_cast<PanelAccessible*>(accessible)->Disconnect();
}

}  // namespace vbgg
