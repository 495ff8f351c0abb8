import QtQuick
import Corvane

// The keyboard-focus mark of every control: a maroon ring with a gold line inside it, drawn just
// outside the control, so it shows both on the cream pages and on the maroon bars. Put it inside
// the control (it fills its parent) and bind `shown` to the control's visual focus.
Rectangle {
    id: ring

    property bool shown: false
    // The corner radius of the control it surrounds.
    property real controlRadius: 0

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -4
    radius: controlRadius > 0 ? controlRadius + 4 : 0
    color: "transparent"
    border.width: 2
    border.color: Brand.maroon
    visible: shown
    z: 10

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: ring.radius > 0 ? ring.radius - 2 : 0
        color: "transparent"
        border.width: 2
        border.color: Brand.gold
    }
}
