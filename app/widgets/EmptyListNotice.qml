import QtQuick
import QtQuick.Controls
import Velmor

// What an empty list says in its middle: `text` ("Aucun devis pour le
// moment.", or that nothing matches the search) and, under it, `hint` when it
// is not empty ("Appuyez sur « Nouveau devis » pour commencer.").
Column {
    id: root

    property string text
    property string hint

    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    spacing: 6

    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Label.Wrap
        text: root.text
        font.pixelSize: Theme.mediumTitleSize
        color: Theme.text
    }
    Label {
        width: parent.width
        visible: root.hint !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Label.Wrap
        text: root.hint
        font.pixelSize: Theme.bodySize
        color: Theme.mutedText
    }
}
