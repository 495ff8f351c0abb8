import QtQuick
import Corvane

// Scrolling for the keyboard, for every page of a window. When the focus moves to an item that a
// scrolling view has out of sight (Tab on a long page), the view scrolls to show it; and
// `scrollByKey` moves the view under the focus (or else the page's main view) by the reading
// keys: Up/Down, Page Up/Down, Space, Home/End.
QtObject {
    id: scroller

    required property Window window
    // Room kept around an item scrolled into sight.
    property real margin: 16

    // The view to read with the keys when the focus is not inside one: the largest scrolling view
    // shown on this item (searched outermost first).
    function mainView(root) {
        let level = root ? [root] : [];
        while (level.length > 0) {
            const next = [];
            for (const item of level) {
                if (!item.visible)
                    continue;
                if (_scrolls(item))
                    return item;
                for (let i = 0; i < item.children.length; ++i)
                    next.push(item.children[i]);
            }
            level = next;
        }
        return null;
    }

    // True when `event` was a reading key and moved the view under the focus, or else the main
    // view of `page`.
    function scrollByKey(event, page) {
        const view = _viewAround(window.activeFocusItem) || mainView(page);
        if (!view)
            return false;
        const to = ViewRules.scrollTarget(event.key, event.modifiers, view.contentY - view.originY,
                                          view.height, view.contentHeight);
        if (to === null)
            return false;
        view.contentY = view.originY + to;
        return true;
    }

    // Every scrolling view around the focused item, innermost first, shows it. Not for a click
    // (the item is where the pointer was), only for focus moved by keys or by the app.
    function revealFocus() {
        const item = window.activeFocusItem;
        if (!item || item.visualFocus === false)
            return;
        for (let view = _viewAround(item); view; view = _viewAround(view)) {
            let top = item.mapToItem(view.contentItem, 0, 0).y - view.originY;
            let height = item.height;
            // A text box taller than the view: the line with the cursor is what must be seen.
            if (item.cursorRectangle !== undefined && height + 2 * margin > view.height) {
                top += item.cursorRectangle.y;
                height = item.cursorRectangle.height;
            }
            const inset = view.keyboardBottomInset !== undefined ? view.keyboardBottomInset : 0;
            const to = ViewRules.revealTarget(top, top + height, view.contentY - view.originY,
                                              view.height, view.contentHeight, margin, inset);
            view.contentY = view.originY + to;
        }
    }

    function _scrolls(item) {
        return item instanceof Flickable && item.visible && item.interactive
                && item.contentHeight > item.height + 0.5;
    }
    function _viewAround(item) {
        for (let p = item ? item.parent : null; p; p = p.parent) {
            if (_scrolls(p))
                return p;
        }
        return null;
    }

    // After the focus change is complete (the control knows why it has the focus by then).
    property Connections _follow: Connections {
        target: scroller.window
        function onActiveFocusItemChanged() { Qt.callLater(scroller.revealFocus) }
    }
}
