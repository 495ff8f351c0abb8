import QtQuick
import QtQuick.Controls
import Corvane

// The app's tooltip: dark ink with cream text. Put it inside the control and place it below
// (x: (control.width - width) / 2, y: control.height + 6), so it never covers the bar above.
ToolTip {
    id: tip

    delay: 600
    timeout: 5000
    padding: 0
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    margins: 4
    font.pixelSize: 12

    contentItem: Text {
        text: tip.text
        font: tip.font
        color: Brand.cream
    }
    background: Rectangle {
        radius: 6
        color: Brand.alpha(Brand.ink, 0.92)
    }
}
