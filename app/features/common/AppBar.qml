import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// The top bar: maroon, light gold serif title (21, bold) at the start, an optional back button
// and actions at the end (children of the bar).
ToolBar {
    id: bar

    property string title
    // A back arrow that closes the page; on by default for pushed pages.
    property bool showBack: Router.depth > 0
    default property alias actions: actionRow.data

    signal backClicked()

    implicitHeight: 64
    Material.elevation: 0
    Material.foreground: Brand.lightGold
    background: Rectangle { color: Brand.maroon }
    onBackClicked: Router.back()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        IconButton {
            objectName: "backButton"
            visible: bar.showBack
            iconName: "arrow_back"
            color: Brand.lightGold
            tip: "Back"
            onClicked: bar.backClicked()
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: bar.showBack ? 8 : 0
            text: bar.title
            font: Brand.appBarTitle
            color: Brand.lightGold
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.Heading
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
