import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// A drop-down in the look of a labelled field: the label on the top border, the
// chosen entry inside. `chosen` reports the index the person picks (also when
// it is the current one); the caller keeps `currentIndex`.
FocusScope {
    id: root

    property string label
    property var model: []
    property int currentIndex: -1

    signal chosen(int index)

    implicitWidth: 200
    implicitHeight: Theme.fieldHeight + 12

    FieldFrame {
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        enabled: root.enabled
        label: root.label
        floating: true
        focused: combo.activeFocus || combo.popup.visible
        hovered: combo.hovered

        ComboBox {
            id: combo
            objectName: "combo"
            anchors.fill: parent
            focus: true
            model: root.model
            currentIndex: root.currentIndex
            flat: true
            font.pixelSize: Theme.bodySize + 1
            Material.accent: Theme.primary
            leftPadding: 0
            background: null
            // Picking an entry must not break the binding to the caller's index.
            onActivated: index => {
                root.chosen(index)
                currentIndex = Qt.binding(() => root.currentIndex)
            }
        }
    }
}
