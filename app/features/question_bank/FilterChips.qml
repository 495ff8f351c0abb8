import QtQuick
import QtQuick.Controls
import Corvane

// The five filter chips as one single-choice group, in their fixed order.
Flow {
    id: root

    property string selected: "all"
    signal picked(string key)

    spacing: 8

    Repeater {
        model: AppState.filterChoices
        BrandChip {
            required property var modelData
            objectName: "filterChip_" + modelData.key
            text: modelData.label
            checkable: false
            checked: modelData.key === root.selected
            onClicked: root.picked(modelData.key)
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.label
            Accessible.checkable: true
            Accessible.checked: checked
        }
    }
}
