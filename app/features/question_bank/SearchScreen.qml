import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Search: up to 20 questions matching the words typed, practised as a set. The query and the
// page stay under the practice page, so coming back shows the same search.
RefreshPage {
    id: page
    objectName: "searchScreen"

    title: "Search"

    SearchController { id: ctl }

    function pageClosed() { ctl.close() }

    Component.onCompleted: field.forceActiveFocus()

    BrandTextField {
        id: field
        objectName: "searchField"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: ctl.query
        onTextEdited: ctl.query = text
        placeholderText: "e.g. achalasia, Courvoisier, burns fluid"
        inputMethodHints: Qt.ImhNoPredictiveText
        EnterKey.type: Qt.EnterKeySearch
        rightPadding: 56
        Accessible.name: "Search questions"
        onAccepted: ctl.search()
        // Esc empties the field first (ahead of the window's Esc for back); on an empty field it
        // goes back.
        Keys.onShortcutOverride: event => {
            event.accepted = event.key === Qt.Key_Escape && ctl.query !== "";
        }
        Keys.onEscapePressed: event => {
            if (ctl.query !== "") {
                ctl.clear();
                event.accepted = true;
            } else {
                event.accepted = false;
            }
        }

        IconButton {
            objectName: "searchButton"
            visible: !ctl.busy
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "search"
            tip: "Search"
            onClicked: ctl.search()
        }
        Spinner {
            objectName: "searchSpinner"
            visible: ctl.busy
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            strokeWidth: 2.5
        }
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Shows up to 20 matching questions to practise."
        color: Brand.grey
        wrapMode: Text.WordWrap
    }
}
