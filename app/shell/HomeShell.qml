import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The signed-in home: five tabs whose pages stay alive (state and scroll kept) once opened. A
// navigation rail at 900 logical pixels and wider, a bottom bar below that.
Page {
    id: shell
    objectName: "homeShell"

    property int tab: 0
    readonly property bool wide: width >= 900
    // Tabs created so far: a tab's page is built the first time it is shown.
    property var _opened: [true, false, false, false, false]

    readonly property var tabs: [
        { label: "Home", icon: "home", destination: -1 },
        { label: "Questions", icon: "menu_book", destination: Router.QuestionBank },
        { label: "Mock exams", icon: "timer", destination: Router.MockPage },
        { label: "Revision", icon: "replay", destination: Router.Revision },
        { label: "Me", icon: "person", destination: -1 }
    ]

    function select(index) {
        if (index < 0 || index >= tabs.length) return;
        if (!_opened[index]) {
            const opened = _opened.slice();
            opened[index] = true;
            _opened = opened;
        }
        tab = index;
    }

    // An item hidden with its tab (or with the rail or the bar when the width crosses 900) keeps
    // the keyboard focus in Qt: Space or Enter would then press a card nobody sees. The focus
    // goes to the tab shown instead (to what had it there before, or to the page, where the
    // reading keys scroll it).
    function _dropHiddenFocus() {
        const focused = Window.window ? Window.window.activeFocusItem : null;
        if (!focused || focused.visible || !shell.visible)
            return;
        for (let i = 0; i < pages.children.length; ++i) {
            const tabPage = pages.children[i];
            if (tabPage.visible && tabPage.item) {
                tabPage.item.forceActiveFocus();
                return;
            }
        }
    }
    onTabChanged: Qt.callLater(_dropHiddenFocus)
    onWideChanged: Qt.callLater(_dropHiddenFocus)

    background: Rectangle { color: Brand.cream }

    // Messages sit above the bottom bar while the shell is what the user sees. A Binding that
    // goes does not put the old value back: the shell leaves it at the window's foot.
    Binding {
        target: Toast
        property: "bottomInset"
        value: !shell.wide && shell.visible && Router.depth === 0 ? bar.height : 0
    }
    Component.onDestruction: Toast.bottomInset = 0

    component Destination: Item {
        id: dest
        required property int index
        required property var modelData
        property bool onRail: true
        readonly property bool selected: shell.tab === index

        objectName: "tab_" + index
        activeFocusOnTab: true
        Accessible.role: Accessible.PageTab
        Accessible.name: modelData.label
        Accessible.selectable: true
        Accessible.selected: selected
        Accessible.onPressAction: shell.select(index)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                shell.select(dest.index);
                event.accepted = true;
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: shell.select(dest.index)
        }
        Column {
            anchors.centerIn: parent
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 32
                radius: 16
                color: dest.selected ? Brand.alpha(Brand.gold, 0.35) : "transparent"
                border.width: dest.activeFocus ? 2 : 0
                border.color: dest.onRail ? Brand.lightGold : Brand.maroon
                Icon {
                    anchors.centerIn: parent
                    name: dest.modelData.icon
                    outlined: !dest.selected
                    color: dest.onRail ? (dest.selected ? Brand.lightGold : Brand.alpha("white", 0.75))
                                       : (dest.selected ? Brand.maroon : Brand.grey)
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: dest.modelData.label
                font.pixelSize: 12
                font.bold: dest.selected
                color: dest.onRail ? (dest.selected ? Brand.lightGold : Brand.alpha("white", 0.75))
                                   : (dest.selected ? Brand.maroon : Brand.grey)
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The rail.
        Rectangle {
            id: rail
            objectName: "navigationRail"
            visible: shell.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 88
            color: Brand.maroon

            Column {
                width: parent.width
                topPadding: 16
                spacing: 0
                Item {
                    width: parent.width
                    height: 52 + 16
                    RoundedImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 52
                        height: 52
                        source: "qrc:/qt/qml/Corvane/assets/brand/icon.png"
                        radius: 12
                    }
                }
                Repeater {
                    model: shell.tabs
                    Destination {
                        width: rail.width
                        height: 72
                        onRail: true
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            StackLayout {
                id: pages
                objectName: "tabPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: shell.tab

                Loader {
                    objectName: "tabHome"
                    active: shell._opened[0]
                    sourceComponent: Dashboard { onTab: function(index) { shell.select(index) } }
                }
                Repeater {
                    model: 3
                    Loader {
                        required property int index
                        readonly property var info: shell.tabs[index + 1]
                        readonly property url page: Router.pageUrl(info.destination)
                        objectName: "tab" + (index + 1)
                        active: shell._opened[index + 1]
                        property string emptyTitle: info.label
                        source: page.toString() !== "" ? page : "qrc:/qt/qml/Corvane/shell/EmptyTab.qml"
                    }
                }
                Loader {
                    objectName: "tabMe"
                    active: shell._opened[4]
                    sourceComponent: MePage {}
                }
            }

            // The bottom bar.
            Rectangle {
                id: bar
                objectName: "navigationBar"
                visible: !shell.wide
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? 80 : 0
                color: Brand.white
                Rectangle { width: parent.width; height: 1; color: Brand.cardOutline }
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: shell.tabs
                        Destination {
                            width: bar.width / 5
                            height: bar.height
                            onRail: false
                        }
                    }
                }
            }
        }
    }
}
