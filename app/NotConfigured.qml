import QtQuick
import QtQuick.Controls

// Shown as the whole app when the build carries no backend settings.
ApplicationWindow {
    width: 480
    height: 640
    visible: true
    title: ""

    Label {
        anchors.fill: parent
        anchors.margins: 24
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        text: "This build has no server settings. Build it again with the settings file "
              + "\"config/prod.json\" so that it knows which backend to use."
    }
}
