import QtQuick
import QtQuick.Controls
import QtTest
import Corvane

// Bars and Legend as drawn: bar sizes on the chart's own scale, inner bars, the label row, and
// every bar reachable from the keyboard with its name announced and shown in a tooltip.
TestCase {
    id: testCase
    name: "Charts"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: barsComponent
        Bars { width: 300 }
    }
    Component {
        id: legendComponent
        Legend { width: 300 }
    }

    function bar(chart, i) { return findChild(chart, "bar" + i); }
    function fill(chart, i) { return findChild(bar(chart, i), "barFill"); }
    function inner(chart, i) { return findChild(bar(chart, i), "barOverlay"); }

    function test_heights_data() {
        return [
            { tag: "all zero", values: [0, 0, 0], height: 120, heights: [2, 2, 2] },
            { tag: "5 and 10 at 120", values: [5, 10], height: 120, heights: [60, 120] },
            { tag: "percentages at 100", values: [50, 100, 75], height: 100, heights: [50, 100, 75] }
        ];
    }
    function test_heights(data) {
        const chart = createTemporaryObject(barsComponent, testCase,
                                            { values: data.values, chartHeight: data.height });
        for (let i = 0; i < data.heights.length; ++i) {
            compare(fill(chart, i).height, data.heights[i], "bar " + i);
            // Bottom-aligned.
            compare(fill(chart, i).y + fill(chart, i).height, data.height);
        }
    }

    function test_overlay() {
        const chart = createTemporaryObject(barsComponent, testCase,
                                            { values: [500, 4, 0], overlay: [1, 0, 0], chartHeight: 120 });
        verify(inner(chart, 0).visible);
        compare(inner(chart, 0).height, 1);
        verify(!inner(chart, 1).visible);
        verify(!inner(chart, 2).visible);
    }

    function test_labelRow() {
        const plain = createTemporaryObject(barsComponent, testCase, { values: [1, 2], chartHeight: 80 });
        compare(plain.height, 80);  // no labels: no label row
        const labelled = createTemporaryObject(barsComponent, testCase,
                                               { values: [1, 2], chartHeight: 80, labels: ({1: "2"}) });
        verify(labelled.height > 80 + 4);
    }

    function test_keyboardAndNames() {
        const chart = createTemporaryObject(barsComponent, testCase, {
            values: [12, 0, 34],
            names: ["10 March: 12 answered", "11 March: 0 answered", "12 March: 34 answered"],
            chartHeight: 100
        });
        chart.forceActiveFocus();
        verify(bar(chart, 0).activeFocus);
        compare(bar(chart, 0).Accessible.name, "10 March: 12 answered");
        tryVerify(() => bar(chart, 0).ToolTip.visible);
        compare(bar(chart, 0).ToolTip.text, "10 March: 12 answered");
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right);
        verify(bar(chart, 2).activeFocus);
        compare(bar(chart, 2).ToolTip.text, "12 March: 34 answered");
        keyClick(Qt.Key_Right);  // stays on the last bar
        verify(bar(chart, 2).activeFocus);
        keyClick(Qt.Key_Home);
        verify(bar(chart, 0).activeFocus);
        keyClick(Qt.Key_End);
        verify(bar(chart, 2).activeFocus);
    }

    function test_defaultNames() {
        const chart = createTemporaryObject(barsComponent, testCase, { values: [7, 9] });
        compare(bar(chart, 1).Accessible.name, "Bar 2 of 2: 9");
    }

    function test_legend() {
        const legend = createTemporaryObject(legendComponent, testCase, {
            items: [{color: Brand.alpha(Brand.gold, 0.55), text: "Answered"},
                    {color: Brand.maroon, text: "Right"}]
        });
        compare(legend.children.length, 3);  // two entries and the repeater
        verify(legend.implicitHeight > 0);
    }
}
