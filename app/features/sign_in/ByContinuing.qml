import QtQuick
import QtQuick.Layouts
import Corvane

// "By continuing you accept the terms of use and privacy policy", both links underlined.
Text {
    Layout.fillWidth: true
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    font.pixelSize: 13
    color: Brand.grey
    linkColor: Brand.maroon
    textFormat: Text.StyledText
    text: "By continuing you accept the <a href=\"terms\">terms of use</a> and <a href=\"privacy\">privacy policy</a>"
    onLinkActivated: link => Router.push(link === "terms" ? Router.Terms : Router.Privacy)

    HoverHandler {
        cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
