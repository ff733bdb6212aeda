import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A fact of the site's summary: the label taking the free width, the value at
// the right, bold or medium, in `color` when one is given.
RowLayout {
    id: root

    required property string label
    required property string value
    property bool bold: false
    property color color: Theme.text

    Layout.fillWidth: true
    spacing: 12

    Label {
        Layout.fillWidth: true
        text: root.label
        font.pixelSize: Theme.bodySize
        color: Theme.mutedText
        elide: Text.ElideRight
    }
    Label {
        objectName: "summaryValue"
        Layout.alignment: Qt.AlignRight
        text: root.value
        font.pixelSize: Theme.bodySize
        font.weight: root.bold ? Font.Bold : Font.Medium
        color: root.color
    }
}
