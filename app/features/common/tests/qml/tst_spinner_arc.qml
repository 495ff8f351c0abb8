import QtQuick
import QtTest
import Corvane

// The spinner's arc starts at twelve o'clock and runs clockwise for `sweep` degrees, in its
// colour; the rest of the circle stays see-through. The spinner turns while it runs, stays put
// when stopped, and draws at most 60 frames a second however fast the window could draw.
TestCase {
    id: testCase
    name: "SpinnerArc"
    width: 200
    height: 200
    visible: true
    when: windowShown

    Component {
        id: arcOnWhite
        Rectangle {
            width: 100
            height: 100
            color: "white"
            property alias arc: arc
            SpinnerArc {
                id: arc
                anchors.fill: parent
                color: "black"
                strokeWidth: 10
            }
        }
    }

    Component {
        id: spinner
        Spinner { width: 26; height: 26 }
    }

    function isDark(c) { return c.r < 0.3 && c.g < 0.3 && c.b < 0.3 }

    function test_sweep_data() {
        // Points on the circle's middle line at twelve, three, six and nine o'clock.
        const top = [50, 5], right = [95, 50], bottom = [50, 95], left = [5, 50]
        return [
            { tag: "a quarter", sweep: 100, drawn: [top, right], clear: [bottom, left] },
            { tag: "three quarters", sweep: 280, drawn: [top, right, bottom, left], clear: [] },
            { tag: "half", sweep: 185, drawn: [top, right, bottom], clear: [left] },
        ]
    }

    function test_sweep(data) {
        const box = createTemporaryObject(arcOnWhite, testCase)
        box.arc.sweep = data.sweep
        waitForRendering(box)
        const shot = grabImage(box)
        for (const p of data.drawn)
            verify(isDark(shot.pixel(p[0], p[1])), "drawn at " + p)
        for (const p of data.clear)
            verify(!isDark(shot.pixel(p[0], p[1])), "clear at " + p)
        // The centre is never drawn.
        verify(!isDark(shot.pixel(50, 50)))
    }

    function test_turnsWhileRunningOnly() {
        const s = createTemporaryObject(spinner, testCase)
        const arc = s.children[0]
        verify(arc.running)
        const turn = arc.rotation, sweep = arc.sweep
        tryVerify(() => arc.rotation !== turn && arc.sweep !== sweep, 2000)
        compare(arc.sweep >= 30 && arc.sweep <= 270, true, "sweep " + arc.sweep)
        s.running = false
        verify(!arc.running)
        const still = [arc.rotation, arc.sweep]
        wait(100)
        compare([arc.rotation, arc.sweep], still)
        // Hidden, it stops too.
        s.running = Qt.binding(() => s.visible)
        verify(arc.running)
        s.visible = false
        verify(!arc.running)
    }

    function test_atMostSixtyFramesASecond() {
        const s = createTemporaryObject(spinner, testCase)
        const window = s.Window.window
        let frames = 0
        const count = () => { frames++ }
        window.frameSwapped.connect(count)
        const start = Date.now()
        wait(600)
        const elapsed = Date.now() - start
        window.frameSwapped.disconnect(count)
        verify(frames > 0, "no frame drawn")
        // A busy machine draws fewer; never more than one frame per 16 ms step, give or take.
        verify(frames <= elapsed / 16 + 6, frames + " frames in " + elapsed + " ms")
    }
}
