import QtQuick
import QtQuick.Controls
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "SharedViews"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: rowOfThree
        StatRow {
            StatTile { label: "Attempted"; value: "1,234"; caption: "this week" }
            StatTile { label: "Accuracy"; value: "46%" }
            StatTile { label: "Average time"; value: "2 min 5 s" }
        }
    }

    function test_statRowCompactThreshold_data() {
        return [
            { tag: "400 px is compact", width: 400, compact: true, tileWidth: 128 },
            { tag: "420 px is not", width: 420, compact: false, tileWidth: 404 / 3 }
        ];
    }
    function test_statRowCompactThreshold(data) {
        const row = createTemporaryObject(rowOfThree, testCase, { width: data.width });
        verify(row);
        compare(row.count, 3);
        compare(row.compact, data.compact);
        for (const tile of row.tileItems) {
            compare(tile.compact, data.compact);
            fuzzyCompare(tile.width, data.tileWidth, 0.01);
        }
        // Side by side with 8 px gaps, all as tall as the tallest (the one with a caption).
        const tiles = row.tileItems;
        fuzzyCompare(tiles[1].x - (tiles[0].x + tiles[0].width), 8, 0.01);
        compare(tiles[1].height, tiles[0].height);
        compare(tiles[2].height, tiles[0].height);
        verify(tiles[0].height >= tiles[0].implicitHeight);
    }

    function test_statRowFollowsItsWidth() {
        const row = createTemporaryObject(rowOfThree, testCase, { width: 420 });
        verify(!row.compact);
        const tallNormal = row.implicitHeight;
        row.width = 400;
        verify(row.compact);
        for (const tile of row.tileItems)
            verify(tile.compact);
        // Compact tiles are shorter: less padding, smaller type.
        verify(row.implicitHeight < tallNormal);
    }

    function test_statTileValueNeverWraps() {
        const row = createTemporaryObject(rowOfThree, testCase, { width: 300 });
        const tile = row.tileItems[2];
        const oneLine = createTemporaryObject(rowOfThree, testCase, { width: 760 }).tileItems[2];
        // The long value shrinks to fit rather than growing a second line.
        verify(tile.implicitHeight <= oneLine.implicitHeight + 1);
    }

    Component {
        id: meterComponent
        Meter { width: 200 }
    }

    function test_meterClamps_data() {
        return [
            { tag: "1.3 draws a full bar", fraction: 1.3, barWidth: 200 },
            { tag: "-0.2 draws an empty bar", fraction: -0.2, barWidth: 0 },
            { tag: "0.25 draws a quarter", fraction: 0.25, barWidth: 50 }
        ];
    }
    function test_meterClamps(data) {
        const meter = createTemporaryObject(meterComponent, testCase, { fraction: data.fraction });
        verify(meter);
        const bar = findChild(meter, "meterBar");
        verify(bar);
        compare(bar.width, data.barWidth);
    }

    function test_meterLabelLineOnlyWithText() {
        const bare = createTemporaryObject(meterComponent, testCase, { fraction: 0.5 });
        const labelled = createTemporaryObject(meterComponent, testCase,
                                               { fraction: 0.5, trailing: "50%" });
        compare(bare.implicitHeight, 7);
        verify(labelled.implicitHeight > 7 + 4);
    }

    Component {
        id: panelComponent
        ErrorPanel { width: 400; height: 300; message: "Could not load." }
    }

    function test_errorPanelWithoutRetryHasNoButton() {
        const panel = createTemporaryObject(panelComponent, testCase);
        const button = findChild(panel, "retryButton");
        verify(button);
        verify(!button.visible);
        verify(!panel.canRetry);
    }

    function test_errorPanelRetryRunsTheAction() {
        let runs = 0;
        const panel = createTemporaryObject(panelComponent, testCase, { retry: () => runs++ });
        const button = findChild(panel, "retryButton");
        verify(button.visible);
        compare(button.text, "Try again");
        mouseClick(button);
        compare(runs, 1);
    }

    Component {
        id: readableComponent
        Readable {
            maxWidth: 760
            Rectangle { implicitHeight: 50 }
        }
    }

    function test_readableCentresAndCaps_data() {
        return [
            { tag: "wide", width: 1000, childWidth: 760, childX: 120 },
            { tag: "narrow", width: 500, childWidth: 500, childX: 0 }
        ];
    }
    function test_readableCentresAndCaps(data) {
        const r = createTemporaryObject(readableComponent, testCase, { width: data.width, height: 50 });
        const child = r.children[0].children[0];
        compare(child.width, data.childWidth);
        compare(child.mapToItem(r, 0, 0).x, data.childX);
        compare(r.implicitHeight, 50);
    }

    Component {
        id: buttonComponent
        BrandButton { text: "Check answer" }
    }

    Component {
        id: longButton
        BrandButton { iconName: "play_arrow"; text: "Start · all of Vascular, breast and endocrine surgery" }
    }

    // Narrower than its text, a button cuts the label short inside its own edges; at its natural
    // width the whole label shows.
    function test_narrowButtonElidesItsLabel() {
        const natural = createTemporaryObject(longButton, testCase);
        const full = findChild(natural, "brandButtonLabel");
        compare(natural.width, natural.implicitWidth);
        verify(!full.truncated);

        const narrow = createTemporaryObject(longButton, testCase, { width: 200 });
        const label = findChild(narrow, "brandButtonLabel");
        compare(narrow.implicitWidth, natural.implicitWidth);
        verify(label.truncated);
        const left = label.mapToItem(narrow, 0, 0).x;
        verify(left >= narrow.leftPadding - 0.5, "label starts at " + left);
        verify(left + label.width <= narrow.width - narrow.rightPadding + 0.5,
               "label ends at " + (left + label.width));
    }

    function test_buttonsKeepTheirCaseAndSize() {
        const b = createTemporaryObject(buttonComponent, testCase);
        compare(b.font.capitalization, Font.MixedCase);
        verify(b.height >= 48);
        verify(b.width >= 48);
    }
}
