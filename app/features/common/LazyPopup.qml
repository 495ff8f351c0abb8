import QtQuick

// A popup (dialog or sheet) that is built the first time it is needed rather than with its page,
// then kept. It belongs to `host` and goes away with it.
QtObject {
    required property Component component
    required property Item host
    property var popup: null

    // The popup, built now when it does not exist yet.
    function get() {
        if (!popup)
            popup = component.createObject(host);
        return popup;
    }
}
