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

    // Sizes that take the picture's pixels at less than half (scaled down first), between half
    // and full, and one to one.
    function test_roundCornersOverTheFilledPicture_data() {
        return [
            { tag: "300 x 100, smaller than half", width: 300, height: 100 },
            { tag: "600 x 200", width: 600, height: 200 },
            { tag: "400 x 250, cropped at both sides", width: 400, height: 250 },
            { tag: "800 x 250, as drawn", width: 800, height: 250 },
        ]
    }

    function test_roundCornersOverTheFilledPicture(data) {
        testCase.width = Math.max(400, data.width)
        testCase.height = Math.max(300, data.height)
        const box = createTemporaryObject(picture, testCase, { width: data.width, height: data.height })
        verify(box.image.ready)
        waitForRendering(box)
        const shot = grabImage(box)
        const w = data.width, h = data.height
        // Each corner pixel is outside the rounded outline: the backdrop shows.
        for (const p of [[0, 0], [w - 1, 0], [0, h - 1], [w - 1, h - 1]])
            verify(isWhite(shot.pixel(p[0], p[1])), "corner " + p + " " + shot.pixel(p[0], p[1]))
        // Inside the outline the picture covers the whole item (cropped, not letterboxed): the
        // banner's maroon reaches the middle of each edge.
        for (const p of [[w / 2, 1], [w / 2, h - 2], [1, h / 2], [w - 2, h / 2]])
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
