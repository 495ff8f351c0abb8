import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Questions whose latest answer was wrong: all of them as one set, or by topic.
RefreshPage {
    id: page
    objectName: "incorrectQuestionsPage"

    title: "Incorrect questions"

    IncorrectController { id: ctl }

    Label {
        objectName: "incorrectIntro"
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: ctl.intro
        color: Brand.ink
        font.pixelSize: 15
        lineHeight: 1.3
        wrapMode: Text.WordWrap
    }
    BrandButton {
        objectName: "practiseAllButton"
        Layout.fillWidth: true
        Layout.topMargin: 16
        iconName: "play_arrow"
        text: "Practise all incorrect"
        enabled: ctl.canPractiseAll
        onClicked: ctl.practiseAll()
        Accessible.name: text
    }
    SectionTitle {
        Layout.fillWidth: true
        title: "By category"
    }
    Label {
        objectName: "noneYet"
        visible: ctl.topics.length === 0
        Layout.fillWidth: true
        text: "None yet."
        color: Brand.grey
    }
    Repeater {
        model: ctl.topics
        ActionCard {
            required property var modelData
            objectName: "incorrectTopic_" + modelData.id
            Layout.fillWidth: true
            icon: "close"
            iconBackground: "#F7E4E7"
            title: modelData.name
            subtitle: modelData.subtitle
            onTapped: ctl.practiseTopic(modelData.id)
        }
    }
}
