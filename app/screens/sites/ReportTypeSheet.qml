pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The chooser of a new report's type: work order, intervention report,
// observation, each with its icon, label and what it is for. Closes with the
// index of the type chosen (in that order); a click outside or Escape
// closes it with nothing.
BottomSheet {
    id: root

    signal done(var result)

    readonly property var types: [
        { label: "Bon de travail", icon: "assignment", description: "Travaux à réaliser ou réalisés, temps passé" },
        { label: "Bon d'intervention", icon: "build", description: "Dépannage : panne constatée, réparation" },
        { label: "Observation", icon: "visibility", description: "Constat, remarque, photos du chantier" }
    ]

    title: "Nouveau bon"

    Repeater {
        model: root.types

        ItemDelegate {
            id: entry

            required property var modelData
            required property int index

            objectName: "reportType" + index
            Layout.fillWidth: true
            leftPadding: 24
            rightPadding: 24
            focus: index === 0
            contentItem: RowLayout {
                spacing: 16

                Icon {
                    name: entry.modelData.icon
                    color: Theme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData.label
                        font.pixelSize: Theme.bodySize + 1
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData.description
                        font.pixelSize: Theme.bodySize - 1
                        color: Theme.mutedText
                        wrapMode: Text.Wrap
                    }
                }
            }
            onClicked: root.done(index)
            Keys.onReturnPressed: root.done(index)
            Keys.onEnterPressed: root.done(index)
            Keys.onDownPressed: nextItemInFocusChain().forceActiveFocus()
            Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
        }
    }
}
