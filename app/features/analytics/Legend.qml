import QtQuick
import Corvane

// A chart key: each entry a 10 × 10 swatch (corners of 2), 4 px, then its text in 12 px grey;
// entries side by side 14 px apart, wrapping onto further lines when short of width.
//
//   Legend {
//       items: [{color: Brand.alpha(Brand.gold, 0.55), text: "Answered"},
//               {color: Brand.white, text: "Not answered", outline: Brand.cardOutline}]
//   }
//
// `outline` (optional) draws a 1 px border round a swatch that would vanish on its background.
Flow {
    id: root

    property var items: []

    spacing: 14

    Repeater {
        model: root.items
        Row {
            required property var modelData
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.text

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 2
                color: modelData.color
                border.width: modelData.outline ? 1 : 0
                border.color: modelData.outline ? modelData.outline : "transparent"
            }
            Text {
                text: modelData.text
                font.pixelSize: 12
                color: Brand.grey
            }
        }
    }
}
