import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// The question's picture, fetched from its URL, with rounded corners: a spinner box while it
// loads and a message box when it cannot be fetched or decoded. The credit line sits below.
Column {
    id: root

    property string source
    property string credit: ""
    // Longest side on screen, so a tall diagram does not push the question off the page.
    property real maxHeight: 420

    readonly property int status: picture.status
    // A fetch that brings nothing for this long counts as failed (the toolkit's own requests
    // wait for ever on a connection that went quiet); the picture still shows if it comes.
    property int stallMs: 30000
    property bool _stalled: false
    readonly property bool failed: picture.status === Image.Error
                                   || (_stalled && picture.status !== Image.Ready)

    onSourceChanged: _stalled = false

    Timer {
        id: stall
        interval: root.stallMs
        running: picture.status === Image.Loading && !root._stalled
        onTriggered: root._stalled = true
    }

    spacing: 6

    Item {
        id: frame
        width: root.width
        height: picture.status === Image.Ready ? shownHeight
              : root.failed ? 120 : 220

        readonly property real naturalWidth: Math.max(1, picture.implicitWidth)
        readonly property real naturalHeight: Math.max(1, picture.implicitHeight)
        readonly property real scale: Math.min(frame.width / naturalWidth, root.maxHeight / naturalHeight)
        readonly property real shownWidth: naturalWidth * scale
        readonly property real shownHeight: naturalHeight * scale

        Image {
            id: picture
            objectName: "questionImage"
            source: root.source
            asynchronous: true
            cache: true
            smooth: true
            mipmap: true
            visible: false
            width: frame.shownWidth
            height: frame.shownHeight
            fillMode: Image.PreserveAspectFit
            // Bytes are still coming: not stalled.
            onProgressChanged: if (stall.running) stall.restart()
        }
        OpacityMask {
            visible: picture.status === Image.Ready
            x: (frame.width - width) / 2
            width: frame.shownWidth
            height: frame.shownHeight
            source: picture
            maskSource: Rectangle {
                width: frame.shownWidth
                height: frame.shownHeight
                radius: 12
            }
        }

        // Loading.
        Rectangle {
            anchors.fill: parent
            visible: (picture.status === Image.Loading || picture.status === Image.Null) && !root.failed
            radius: 12
            color: Brand.alpha(Brand.meterTrack, 0.6)
            Spinner {
                anchors.centerIn: parent
                width: 32
                height: 32
                strokeWidth: 3
            }
        }

        // Failed.
        Rectangle {
            objectName: "imageFailed"
            anchors.fill: parent
            visible: root.failed
            radius: 12
            color: Brand.alpha(Brand.meterTrack, 0.6)
            Text {
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "The image could not be loaded. Check your connection."
                font.pixelSize: 14
                color: Brand.grey
            }
        }
    }

    Text {
        visible: root.credit !== ""
        width: root.width
        text: root.credit
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Brand.grey
    }
}
