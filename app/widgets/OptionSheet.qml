pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A bottom sheet with one row per option ({label, icon}); `answered` gives the
// index of the row chosen, or -1 when the sheet is dismissed.
BottomSheet {
    id: root

    property var options: []
    property int choice: -1

    signal answered(int index)

    onClosed: answered(choice)

    Repeater {
        model: root.options

        ItemDelegate {
            id: row

            required property var modelData
            required property int index

            Layout.fillWidth: true
            leftPadding: 24
            rightPadding: 24
            text: modelData.label
            focus: index === 0
            contentItem: RowLayout {
                spacing: 16

                Icon {
                    objectName: "optionIcon"
                    visible: row.modelData.icon !== ""
                    name: row.modelData.icon
                    color: Theme.mutedText
                }
                Label {
                    Layout.fillWidth: true
                    text: row.text
                    font.pixelSize: Theme.bodySize + 1
                    color: Theme.text
                    elide: Label.ElideRight
                }
            }
            onClicked: {
                root.choice = index
                root.close()
            }
            Keys.onDownPressed: nextItemInFocusChain().forceActiveFocus()
            Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
        }
    }
}
