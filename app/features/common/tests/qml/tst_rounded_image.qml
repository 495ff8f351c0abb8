import QtQuick
import QtTest
import Corvane

// RoundedImage: the brand picture fills the item, cropped, with its corners cut round and left
// see-through; a picture it cannot read leaves the item empty and says so.
TestCase {
    id: testCase
    name: "RoundedImage"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: picture
        Rectangle {
            // A white backdrop, so that a see-through corner reads as white.
            width: 300
            height: 100
            color: "white"
            property alias image: image
            RoundedImage {
                id: image
                anchors.fill: parent
                radius: 20
                source: "qrc:/qt/qml/Corvane/assets/brand/banner.png"
            }
        }
    }

    function isWhite(c) { return c.r > 0.95 && c.g > 0.95 && c.b > 0.95 }

    function test_roundCornersOverTheFilledPicture() {
        const box = createTemporaryObject(picture, testCase)
        verify(box.image.ready)
        waitForRendering(box)
        const shot = grabImage(box)
        // Each corner pixel is outside the rounded outline: the backdrop shows.
        for (const p of [[0, 0], [299, 0], [0, 99], [299, 99]])
            verify(isWhite(shot.pixel(p[0], p[1])), "corner " + p + " " + shot.pixel(p[0], p[1]))
        // Inside the outline the picture covers the whole item (cropped, not letterboxed): the
        // banner's maroon reaches the middle of each edge.
        for (const p of [[150, 1], [150, 98], [1, 50], [298, 50]])
            verify(!isWhite(shot.pixel(p[0], p[1])), "edge " + p + " " + shot.pixel(p[0], p[1]))
    }

    function test_resizedItemIsRedrawn() {
        const box = createTemporaryObject(picture, testCase)
        waitForRendering(box)
        box.width = 120
        box.height = 120
        waitForRendering(box)
        const shot = grabImage(box)
        verify(isWhite(shot.pixel(0, 0)))
        verify(!isWhite(shot.pixel(60, 1)))
        verify(!isWhite(shot.pixel(119, 60)))
    }

    function test_unreadablePictureDrawsNothing_data() {
        return [
            { tag: "missing file", source: "qrc:/qt/qml/Corvane/assets/brand/none.png" },
            { tag: "not a picture", source: "qrc:/qt/qml/Corvane/assets/fonts/LICENSE" },
            { tag: "remote address", source: "https://example.com/banner.png" },
        ]
    }

    function test_unreadablePictureDrawsNothing(data) {
        const box = createTemporaryObject(picture, testCase)
        box.image.source = data.source
        verify(!box.image.ready)
        waitForRendering(box)
        const shot = grabImage(box)
        verify(isWhite(shot.pixel(150, 50)))
    }
}
