import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// A page with the app bar and a scrolling column inside Readable (at most 760 wide), that can be
// pulled down to refresh (F5 does the same from the keyboard). Tab pages and pushed pages use it.
Page {
    id: page

    property real maxWidth: 760
    property real margin: 16
    // Pull-to-refresh: off unless the page handles `refreshRequested`.
    property bool canRefresh: false
    property bool refreshing: false
    property alias showBack: bar.showBack
    property alias barActions: bar.actions
    property alias flickable: scroll
    default property alias content: column.data
    // Extra room under the column (for a floating button).
    property real bottomSpace: 0
    // Items above the scrolling column, laid out against the page (a floating button).
    property alias floating: floatLayer.data

    signal refreshRequested()

    background: Rectangle { color: Brand.cream }

    header: AppBar {
        id: bar
        title: page.title
    }

    // F5 wherever the focus is, while this page is the one shown (a tab page of the home shell
    // under no other page, or the top page).
    Shortcut {
        sequence: StandardKey.Refresh
        enabled: page.canRefresh && !page.refreshing && page.visible
                 && (page.StackView.view ? page.StackView.status === StackView.Active : Router.depth === 0)
        onActivated: page.refreshRequested()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * page.margin + page.bottomSpace
        boundsBehavior: page.canRefresh ? Flickable.DragOverBounds : Flickable.StopAtBounds
        // A floating button covers this much of the bottom: what the keyboard reaches stays above.
        property real keyboardBottomInset: page.bottomSpace
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Readable {
            x: page.margin
            y: page.margin
            width: scroll.width - 2 * page.margin
            height: column.implicitHeight
            maxWidth: page.maxWidth
            ColumnLayout {
                id: column
                spacing: 0
            }
        }
    }

    PullToRefresh {
        objectName: "pullToRefresh"
        flickable: scroll
        refreshing: page.refreshing
        onRefresh: if (page.canRefresh) page.refreshRequested()
    }

    Item {
        id: floatLayer
        anchors.fill: parent
        z: 2
    }
}
