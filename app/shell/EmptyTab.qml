import QtQuick
import QtQuick.Controls
import Corvane

// A tab whose page is not part of this build: its title and nothing else.
Page {
    id: empty
    title: parent && parent.emptyTitle !== undefined ? parent.emptyTitle : ""
    background: Rectangle { color: Brand.cream }
    header: AppBar { title: empty.title; showBack: false }
}
