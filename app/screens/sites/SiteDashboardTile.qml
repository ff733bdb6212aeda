import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// One figure of the site summary: its icon and the figure in the tile's
// colour, a small label under them. The figure is a text: "—" stands for one
// not known yet.
Card {
    id: root

    required property string iconName
    required property string figure
    required property string label
    required property color tint

    padding: 12

    contentItem: ColumnLayout {
        spacing: 2

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8

            Icon {
                name: root.iconName
                size: 24
                color: root.tint
            }
            Label {
                objectName: "figure"
                text: root.figure
                color: root.tint
                font.pixelSize: 22
                font.bold: true
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.availableWidth
            text: root.label
            color: Theme.mutedText
            font.pixelSize: Theme.smallSize
            elide: Label.ElideRight
        }
    }
}
