import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQml.Models
import Corvane

// Shown once after the first sign-in: three introduction pages and the goals page. "Start"
// saves everything and marks the profile onboarded; the gate then moves on by itself.
Page {
    id: page
    objectName: "onboardingScreen"

    readonly property alias controller: ctl
    readonly property alias pager: pager

    background: Rectangle { color: Brand.cream }

    // Enter and Right go on, Left goes back; keys a control uses itself (text, slider) stay there.
    focus: true
    Keys.onPressed: event => {
        const from = slide.running && pager.width > 0 ? Math.round(slide.to / pager.width) : ctl.page;
        const to = ctl.pageForKey(event.key, from);
        // Inside the goals form the arrows belong to its fields.
        if (to < 0 || goalsForm.activeFocus)
            return;
        page._go(to, true);
        event.accepted = true;
    }
    Component.onCompleted: forceActiveFocus()

    OnboardingController {
        id: ctl
        name: nameField.text
    }

    function _go(index, animated) {
        slide.stop();
        if (animated) {
            slide.to = index * pager.width;
            slide.start();
        } else {
            pager.contentX = index * pager.width;
        }
    }

    NumberAnimation {
        id: slide
        target: pager
        property: "contentX"
        duration: 250
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]  // ease-out
    }

    ColumnLayout {
        width: Math.min(520, page.width)
        height: page.height
        x: (page.width - width) / 2
        spacing: 0

        ListView {
            id: pager
            objectName: "pager"
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            flickDeceleration: 4000
            clip: true
            interactive: !ctl.saving
            onContentXChanged: if (width > 0) ctl.page = Math.round(contentX / width)
            onWidthChanged: if (!slide.running) contentX = ctl.page * width

            model: ObjectModel {
                IntroPage {
                    width: pager.width
                    height: pager.height
                    icon: "menu_book"
                    title: "Single best answer, by topic"
                    body: "Questions are organised into the main areas of general surgery and their subtopics. Answer, then read why, option by option where the explanation covers it."
                }
                IntroPage {
                    width: pager.width
                    height: pager.height
                    icon: "replay"
                    title: "Revision that comes back at the right time"
                    body: "Questions you get wrong return after a day, then at growing intervals once you get them right. Weak topics and flagged questions are added to your revision list."
                }
                IntroPage {
                    width: pager.width
                    height: pager.height
                    icon: "shield"
                    title: "Online and protected"
                    body: "Questions are sent encrypted and never stored on your device, so CORVANE needs the internet."
                }
                // The goals page. Its controls take focus only while it is shown, so Tab never
                // reaches them from an introduction page.
                Flickable {
                    id: goals
                    enabled: ctl.onGoals
                    width: pager.width
                    height: pager.height
                    contentWidth: width
                    contentHeight: goalsColumn.implicitHeight + 48
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.VerticalFlick
                    clip: true
                    ScrollBar.vertical: ScrollBar {}

                    FocusScope {
                        id: goalsForm
                        width: goals.width
                        height: goalsColumn.implicitHeight + 48
                        ColumnLayout {
                            id: goalsColumn
                            width: goals.width - 48
                            x: 24
                            y: 24
                            spacing: 12

                            Text {
                                Layout.fillWidth: true
                                text: "About you"
                                font: Brand.headlineSmall
                                color: Brand.maroon
                                Accessible.role: Accessible.Heading
                            }
                            Text {
                                Layout.fillWidth: true
                                Layout.bottomMargin: 4
                                text: "All optional; you can change these later in your profile."
                                font.pixelSize: 15
                                color: Brand.ink
                                wrapMode: Text.WordWrap
                            }
                            BrandTextField {
                                id: nameField
                                objectName: "nameField"
                                Layout.fillWidth: true
                                label: "Name (shown only to you)"
                                maximumLength: ctl.nameLimit
                            }
                            GradeField {
                                Layout.fillWidth: true
                                editor: ctl
                            }
                            DailyGoalField { editor: ctl }
                            ItemDelegate {
                                id: examRow
                                objectName: "examRow"
                                Layout.fillWidth: true
                                // A delegate takes no focus of its own; this row is a button.
                                focusPolicy: Qt.StrongFocus
                                leftPadding: 8
                                rightPadding: 8
                                onClicked: datePicker.get().openPicker()
                                Keys.onReturnPressed: datePicker.get().openPicker()
                                Keys.onEnterPressed: datePicker.get().openPicker()
                                Accessible.role: Accessible.Button
                                Accessible.name: ctl.examRowText
                                Accessible.onPressAction: datePicker.get().openPicker()
                                background: Item {
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 8
                                        color: Brand.maroon
                                        opacity: examRow.down ? 0.1 : examRow.hovered ? 0.04 : 0
                                    }
                                    FocusRing {
                                        shown: examRow.visualFocus
                                        controlRadius: 8
                                    }
                                }
                                contentItem: RowLayout {
                                    spacing: 16
                                    Icon { name: "calendar_today"; color: Brand.maroon }
                                    Text {
                                        Layout.fillWidth: true
                                        text: ctl.examRowText
                                        font.pixelSize: 16
                                        color: Brand.ink
                                        wrapMode: Text.WordWrap
                                    }
                                    Icon { name: "edit_calendar"; color: Brand.grey }
                                }
                            }
                    }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 16
            spacing: 8

            Row {
                objectName: "dots"
                spacing: 6
                Repeater {
                    model: ctl.pageCount
                    Rectangle {
                        required property int index
                        width: index === ctl.page ? 18 : 8
                        height: 8
                        radius: 4
                        color: index === ctl.page ? Brand.maroon : Brand.alpha(Brand.maroon, 0.25)
                        Behavior on width { NumberAnimation { duration: 200 } }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            BrandButton {
                objectName: "skipButton"
                visible: !ctl.onGoals
                kind: "text"
                text: "Skip"
                onClicked: page._go(3, false)
            }
            BrandButton {
                objectName: "mainButton"
                text: ctl.mainText
                enabled: !ctl.saving
                onClicked: ctl.onGoals ? ctl.finish() : page._go(ctl.page + 1, true)
            }
        }
    }

    // The calendar is built the first time it is opened.
    LazyPopup {
        id: datePicker
        host: page
        component: Component { ExamDateDialog { editor: ctl } }
    }
}
