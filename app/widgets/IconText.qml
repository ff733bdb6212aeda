import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// An icon and a short text side by side, in one colour: the content of the
// flat buttons that carry both (e.g. "Imprimer"). Dimmed with its button.
RowLayout {
    id: root

    property string iconName
    property string text
    property color color: Theme.primary

    spacing: 6
    opacity: enabled ? 1 : 0.4

    Icon {
        name: root.iconName
        color: root.color
        size: 20
    }
    Label {
        text: root.text
        color: root.color
        font.pixelSize: Theme.bodySize
        font.weight: Font.Medium
    }
}
