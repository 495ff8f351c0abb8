import QtQuick
import QtQuick.Controls
import QtTest
import Corvane

// The shared controls by keyboard: Tab reaches them, Enter and Space both press them, and the
// focus ring is drawn while (and only while) they have the keyboard's focus.
TestCase {
    id: testCase
    name: "Keyboard"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: controls
        Column {
            property int pressed: 0
            property string last: ""
            spacing: 12
            BrandButton { objectName: "filled"; text: "Filled"; onClicked: { parent.pressed++; parent.last = objectName } }
            BrandButton { objectName: "outlined"; kind: "outlined"; text: "Outlined"; onClicked: { parent.pressed++; parent.last = objectName } }
            BrandButton { objectName: "off"; text: "Off"; enabled: false; onClicked: { parent.pressed++; parent.last = objectName } }
            IconButton { objectName: "icon"; iconName: "bookmark"; tip: "Bookmark"; onClicked: { parent.pressed++; parent.last = objectName } }
            ActionCard { objectName: "card"; width: 300; icon: "settings"; title: "Settings"; onTapped: { parent.pressed++; parent.last = objectName } }
            BrandChip { objectName: "chip"; text: "Unseen" }
            MockReviewRow { objectName: "reviewRow"; width: 300; row: ({ index: 0, title: "1. A lead-in", subtitle: "Not answered", mark: "blank" }); onTapped: { parent.pressed++; parent.last = objectName } }
            LinkText { objectName: "link"; text: "terms of use"; onActivated: { parent.pressed++; parent.last = objectName } }
        }
    }

    Component {
        id: signInFoot
        Column {
            BrandButton { objectName: "before"; text: "Create an account" }
            ByContinuing { width: 400 }
        }
    }

    function ring(item) {
        return findChild(item, "focusRing");
    }

    function test_enterAndSpacePress_data() {
        return [
            { tag: "filled button", name: "filled" },
            { tag: "outlined button", name: "outlined" },
            { tag: "icon button", name: "icon" },
            { tag: "action card", name: "card" },
            { tag: "review row", name: "reviewRow" },
            { tag: "link in a sentence", name: "link" }
        ];
    }
    function test_enterAndSpacePress(data) {
        const column = createTemporaryObject(controls, testCase);
        const control = findChild(column, data.name);
        control.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        compare(column.pressed, 1);
        keyClick(Qt.Key_Enter);
        compare(column.pressed, 2);
        keyClick(Qt.Key_Space);
        compare(column.pressed, 3);
        compare(column.last, data.name);
    }

    function test_disabledButtonIgnoresEnter() {
        const column = createTemporaryObject(controls, testCase);
        const off = findChild(column, "off");
        off.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        compare(column.pressed, 0);
    }

    function test_chipTogglesWithEnter() {
        const column = createTemporaryObject(controls, testCase);
        const chip = findChild(column, "chip");
        chip.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        verify(chip.checked);
        keyClick(Qt.Key_Space);
        verify(!chip.checked);
    }

    // Tab goes through every enabled control in order and skips the disabled one; the ring
    // follows the focus.
    function test_tabOrderAndRing() {
        const column = createTemporaryObject(controls, testCase);
        const filled = findChild(column, "filled");
        filled.forceActiveFocus(Qt.TabFocusReason);
        verify(ring(filled).visible);
        const order = ["outlined", "icon", "card", "chip", "reviewRow", "link"];
        let previous = filled;
        for (const name of order) {
            keyClick(Qt.Key_Tab);
            const control = findChild(column, name);
            verify(control.activeFocus, name + " has the focus");
            verify(ring(control).visible, name + " draws its ring");
            verify(!ring(previous).visible, "the ring left " + previous.objectName);
            previous = control;
        }
    }

    // The links of "By continuing you accept the terms of use and privacy policy" are reached
    // with Tab, in reading order, each drawing the ring.
    function test_linksInASentenceTakeTab() {
        const column = createTemporaryObject(signInFoot, testCase);
        findChild(column, "before").forceActiveFocus(Qt.TabFocusReason);
        for (const name of ["termsLink", "privacyLink"]) {
            keyClick(Qt.Key_Tab);
            const link = findChild(column, name);
            verify(link.activeFocus, name + " has the focus");
            verify(ring(link).visible, name + " draws its ring");
        }
    }

    function test_ringInBrandColours() {
        const column = createTemporaryObject(controls, testCase);
        const filled = findChild(column, "filled");
        filled.forceActiveFocus(Qt.TabFocusReason);
        const r = ring(filled);
        compare(String(r.border.color), String(Brand.maroon));
        verify(r.border.width >= 2);
        compare(String(r.children[0].border.color), String(Brand.gold));
        // Drawn outside the control, so it is not hidden by the button's own fill.
        verify(r.width > filled.width && r.height > filled.height);
    }

    function test_mouseFocusDrawsNoRing() {
        const column = createTemporaryObject(controls, testCase);
        const filled = findChild(column, "filled");
        mouseClick(filled);
        verify(!ring(filled).visible);
    }

    function test_tooltipBelowTheButton() {
        const column = createTemporaryObject(controls, testCase);
        const icon = findChild(column, "icon");
        icon.forceActiveFocus(Qt.TabFocusReason);
        let found = null;
        for (let i = 0; i < icon.data.length; ++i)
            if (icon.data[i].text === "Bookmark" && icon.data[i].delay !== undefined)
                found = icon.data[i];
        verify(found);
        // A popup reports where it really sits only once it is open (after the tooltip's delay).
        tryVerify(() => found.opened, 3000, "the tooltip opens on keyboard focus");
        verify(found.y >= icon.height, "the tooltip sits below, clear of the bar above");
    }
}
