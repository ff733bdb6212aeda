pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// What an invoice bills beyond its lines' totals, as InvoiceEditController's
// `figures` gives it: one line per figure, its label on the left and its
// amount on the right, the strong ones bold in the brand colour.
GridLayout {
    id: root

    required property var figures

    columns: 2
    columnSpacing: 16
    rowSpacing: 4

    Repeater {
        model: root.figures

        Label {
            required property var modelData
            required property int index

            Layout.column: 0
            Layout.row: index
            Layout.fillWidth: true
            objectName: "figureLabel"
            text: modelData.label
            font.bold: modelData.strong
            color: modelData.strong ? Theme.primary : Theme.text
        }
    }
    Repeater {
        model: root.figures

        Label {
            required property var modelData
            required property int index

            Layout.column: 1
            Layout.row: index
            Layout.alignment: Qt.AlignRight
            objectName: "figureValue"
            text: modelData.value
            font.bold: modelData.strong
            color: modelData.strong ? Theme.primary : Theme.text
        }
    }
}
