import QtQuick
import QtQuick.Layouts
import Corvane

// "By continuing you accept the terms of use and privacy policy", both links underlined and
// reachable with Tab. Centred while it fits on one line; a narrow page wraps it by phrase.
Flow {
    id: line

    readonly property real oneLineWidth: lead.implicitWidth + terms.implicitWidth
                                         + joiner.implicitWidth + privacy.implicitWidth + 3 * spacing

    Layout.fillWidth: true
    spacing: 4
    leftPadding: Math.max(0, (width - oneLineWidth) / 2)

    Text {
        id: lead
        text: "By continuing you accept the"
        font.pixelSize: 13
        color: Brand.grey
    }
    LinkText {
        id: terms
        objectName: "termsLink"
        text: "terms of use"
        font.pixelSize: 13
        onActivated: Router.push(Router.Terms)
    }
    Text {
        id: joiner
        text: "and"
        font.pixelSize: 13
        color: Brand.grey
    }
    LinkText {
        id: privacy
        objectName: "privacyLink"
        text: "privacy policy"
        font.pixelSize: 13
        onActivated: Router.push(Router.Privacy)
    }
}
