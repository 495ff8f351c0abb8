import QtQuick
import QtQuick.Controls
import QtTest
import Corvane

// The accessibility Press action does what a click does on every shared control, and fields are
// named by their labels. (tst_accessibility_tree reads the same through AT-SPI.)
TestCase {
    id: testCase
    name: "PressActions"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component { id: button; BrandButton { text: "Create an account" } }
    Component { id: iconButton; IconButton { iconName: "arrow_back"; tip: "Back" } }
    Component { id: chip; BrandChip { text: "Unanswered" } }
    Component { id: card; ActionCard { title: "Settings" } }
    Component { id: tile; ExpandTile { title: "Why?"; body: "Because." } }
    Component { id: field; BrandTextField { label: "Email" } }
    Component { id: passwordField; BrandTextField { label: "Password"; echoMode: TextInput.Password } }

    function test_pressClicks_data() {
        return [
            { tag: "button", component: button, signalName: "clicked" },
            { tag: "icon button", component: iconButton, signalName: "clicked" },
            { tag: "chip", component: chip, signalName: "clicked" },
            { tag: "action card", component: card, signalName: "tapped" }
        ];
    }
    function test_pressClicks(data) {
        const control = createTemporaryObject(data.component, testCase);
        verify(control);
        const spy = createTemporaryObject(signalSpy, testCase, { target: control, signalName: data.signalName });
        control.Accessible.pressAction();
        compare(spy.count, 1);
    }

    function test_disabledButtonIgnoresPress_data() {
        return [
            { tag: "button", component: button },
            { tag: "icon button", component: iconButton },
            { tag: "chip", component: chip }
        ];
    }
    function test_disabledButtonIgnoresPress(data) {
        const control = createTemporaryObject(data.component, testCase, { enabled: false });
        const spy = createTemporaryObject(signalSpy, testCase, { target: control, signalName: "clicked" });
        control.Accessible.pressAction();
        compare(spy.count, 0);
    }

    function test_chipPressToggles() {
        const c = createTemporaryObject(chip, testCase);
        c.Accessible.pressAction();
        verify(c.checked);
        c.Accessible.toggleAction();
        verify(!c.checked);
    }

    function test_tilePressOpensAndCloses() {
        const t = createTemporaryObject(tile, testCase);
        verify(!t.expanded);
        t.Accessible.pressAction();
        verify(t.expanded);
        t.Accessible.pressAction();
        verify(!t.expanded);
    }

    function test_fieldsAreNamedByTheirLabels() {
        compare(createTemporaryObject(field, testCase).Accessible.name, "Email");
        const p = createTemporaryObject(passwordField, testCase);
        p.Accessible.passwordEdit = true;  // what the control sets once assistive tools listen
        compare(p.Accessible.name, "Password");
    }

    Component { id: signalSpy; SignalSpy {} }
}
