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
                // The goals page.
                Flickable {
                    id: goals
                    width: pager.width
                    height: pager.height
                    contentWidth: width
                    contentHeight: goalsColumn.implicitHeight + 48
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.VerticalFlick
                    clip: true
                    ScrollBar.vertical: ScrollBar {}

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
                        }
                        GradeField {
                            Layout.fillWidth: true
                            editor: ctl
                        }
                        DailyGoalField { editor: ctl }
                        ItemDelegate {
                            objectName: "examRow"
                            Layout.fillWidth: true
                            leftPadding: 8
                            rightPadding: 8
                            onClicked: picker.openPicker()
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

    ExamDateDialog {
        id: picker
        editor: ctl
    }
}
