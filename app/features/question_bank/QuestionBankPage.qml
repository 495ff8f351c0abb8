import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The Questions tab: the topics with their progress, and the ways to search and to build a
// custom set. Pull down to reload the figures.
RefreshPage {
    id: page
    objectName: "questionBankPage"

    title: "Question bank"
    showBack: false
    canRefresh: true
    refreshing: ctl.refreshing
    onRefreshRequested: ctl.refresh()

    barActions: [
        IconButton {
            objectName: "searchButton"
            iconName: "search"
            color: Brand.lightGold
            tip: "Search"
            onClicked: Router.push(Router.Search)
        },
        IconButton {
            objectName: "customButton"
            iconName: "tune"
            color: Brand.lightGold
            tip: "Custom practice"
            onClicked: Router.push(Router.CustomPractice)
        }
    ]

    QuestionBankController { id: ctl }

    Label {
        objectName: "bankHeader"
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        text: ctl.header
        color: Brand.grey
        wrapMode: Text.WordWrap
    }

    Repeater {
        model: ctl.tiles
        TapCard {
            id: tile
            required property var modelData
            required property int index
            objectName: "categoryTile_" + modelData.id
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            accessibleName: modelData.name + (modelData.trailing !== "" ? ", " + modelData.trailing : "")
            onTapped: Router.push(Router.Category, { categoryId: modelData.id })

            RowLayout {
                width: parent.width
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: tile.modelData.name
                        font.pixelSize: 16
                        font.bold: true
                        color: Brand.maroon
                        wrapMode: Text.WordWrap
                    }
                    Meter {
                        Layout.fillWidth: true
                        fraction: tile.modelData.fraction
                        trailing: tile.modelData.trailing
                        color: Brand.maroon
                    }
                }
                Icon {
                    name: "chevron_right"
                    color: Brand.grey
                }
            }
        }
    }
}
