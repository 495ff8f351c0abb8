import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The "Training stage" drop-down: the six stages, empty while none is chosen.
ComboBox {
    id: box
    objectName: "gradeField"
    Accessible.name: "Training stage"

    property var editor: null
    readonly property bool _raised: currentIndex >= 0 || popup.visible

    model: editor ? editor.gradeLabels : []
    currentIndex: editor ? editor.gradeIndex : -1
    displayText: currentIndex >= 0 ? currentText : ""
    onActivated: index => editor.gradeIndex = index
    // Enter opens the list as Space does: on the key's release, which would otherwise close the
    // list again (once open, the list takes the keys).
    Keys.onReleased: event => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.isAutoRepeat
                && !popup.visible) {
            popup.open();
            event.accepted = true;
        }
    }

    implicitHeight: 56
    topInset: 0
    bottomInset: 0
    leftPadding: 16
    topPadding: 18
    font.pixelSize: 16
    Material.accent: Brand.maroon
    Material.foreground: Brand.ink

    // The chosen stage starts where the label does.
    contentItem: Text {
        text: box.displayText
        font: box.font
        color: Brand.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 56
        radius: Brand.fieldRadius
        color: Brand.white
        border.width: box.activeFocus || box.popup.visible ? 2 : 1
        border.color: box.activeFocus || box.popup.visible ? Brand.maroon
                                                           : box.hovered ? Brand.ink : Brand.alpha(Brand.ink, 0.38)
        Text {
            text: "Training stage"
            x: 16
            y: box._raised ? 7 : (parent.height - height) / 2
            font.pixelSize: box._raised ? 12 : 16
            color: box.popup.visible ? Brand.maroon : Brand.grey
        }
    }
}
