import QtQuick
import QtQuick.Controls
import QtTest
import Corvane

// Onboarding by keyboard: Enter and Right go on, Left goes back, and Tab never reaches a page
// that is not shown.
TestCase {
    id: testCase
    name: "OnboardingKeys"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: onboarding
        OnboardingScreen { width: 800; height: 600 }
    }

    function make() {
        const page = createTemporaryObject(onboarding, testCase);
        verify(page);
        tryVerify(() => page.pager.width > 0);
        page.forceActiveFocus();
        return page;
    }

    function settle(page, index) {
        tryCompare(page.controller, "page", index);
        tryVerify(() => Math.abs(page.pager.contentX - index * page.pager.width) < 1);
    }

    function test_keysTurnPages() {
        const page = make();
        compare(page.controller.page, 0);
        keyClick(Qt.Key_Right);
        settle(page, 1);
        keyClick(Qt.Key_Return);
        settle(page, 2);
        keyClick(Qt.Key_Left);
        settle(page, 1);
        keyClick(Qt.Key_Left);
        settle(page, 0);
        keyClick(Qt.Key_Left);  // nothing before the first page
        settle(page, 0);
        keyClick(Qt.Key_Enter);
        settle(page, 1);
        keyClick(Qt.Key_Right);
        settle(page, 2);
        keyClick(Qt.Key_Right);
        settle(page, 3);
        keyClick(Qt.Key_Right);  // nothing after the goals page
        settle(page, 3);
    }

    // From an introduction page, Tab goes round the visible buttons only.
    function test_tabSkipsTheHiddenGoalsPage() {
        const page = make();
        const hidden = ["nameField", "gradeField", "dailySlider", "examRow"].map(n => findChild(page, n));
        for (const item of hidden)
            verify(item, "found");
        const seen = [];
        for (let i = 0; i < 8; ++i) {
            keyClick(Qt.Key_Tab);
            const focused = page.Window.activeFocusItem;
            verify(focused);
            seen.push(focused.objectName);
            for (const item of hidden)
                verify(!item.activeFocus, item.objectName + " took the focus on page 0");
        }
        verify(seen.indexOf("mainButton") >= 0);
        verify(seen.indexOf("skipButton") >= 0);
        compare(page.controller.page, 0);
    }

    // On the goals page its fields are reached, and their arrow keys stay theirs.
    function test_goalsPageFieldsKeepTheirKeys() {
        const page = make();
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right);
        settle(page, 3);
        const name = findChild(page, "nameField");
        name.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_A);
        keyClick(Qt.Key_Left);
        keyClick(Qt.Key_Left);
        compare(page.controller.page, 3);
        compare(name.text, "a");
        const slider = findChild(page, "dailySlider");
        slider.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Right);
        compare(page.controller.daily, 40);  // the slider's step, not a page turn
        compare(page.controller.page, 3);
        // The exam date row comes next.
        keyClick(Qt.Key_Tab);
        const examRow = findChild(page, "examRow");
        verify(examRow.activeFocus, "the exam date row has the focus");
        compare(page.controller.page, 3);
    }

    function test_nameFieldTakesTheOneLimit() {
        const page = make();
        const name = findChild(page, "nameField");
        compare(name.maximumLength, 80);
        compare(page.controller.nameLimit, 80);
    }
}
