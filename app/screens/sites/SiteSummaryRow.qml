import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A fact of the site's summary: the label taking the free width, the value at
// the right, bold or medium, in `color` when one is given. A value too long
// for the row is cut with "…", leaving the label at least a third of the row.
Item {
    id: root

    required property string label
    required property string value
    property bool bold: false
    property color color: Theme.text

    Layout.fillWidth: true
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)
    implicitWidth: labelText.implicitWidth + 12 + valueText.implicitWidth

    Label {
        id: labelText
        anchors.left: parent.left
        anchors.right: valueText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font.pixelSize: Theme.bodySize
        color: Theme.mutedText
        elide: Text.ElideRight
    }
    Label {
        id: valueText
        objectName: "summaryValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, root.width - Math.min(labelText.implicitWidth, root.width / 3) - 12))
        text: root.value
        elide: Text.ElideRight
        font.pixelSize: Theme.bodySize
        font.weight: root.bold ? Font.Bold : Font.Medium
        color: root.color
    }
}
