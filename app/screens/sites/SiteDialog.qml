import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A site's fields, new or stored, in a dialog 480 units wide. Opened through
// AppUi (editSiteDialog): "Enregistrer" closes with the site as written, or
// says why not and stays; "Annuler", Escape or a click outside close with
// nothing. What the fields become is SiteForm's business.
FormDialog {
    id: root

    // The site (a Site).
    required property var site

    function save() {
        const refusal = form.accept()
        if (refusal === "")
            root.done(form.site)
        else
            AppUi.toast(refusal)
    }
    onSaveRequested: save()

    width: Math.min(480, areaWidth - 24)
    // As high as the fields.
    contentHeight: fields.implicitHeight
    title: form.title

    onOpened: nameField.forceActiveFocus()

    SiteForm {
        id: form
        site: root.site
    }

    ScrollView {
        id: scroller
        objectName: "siteFields"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: fields
            width: scroller.availableWidth
            spacing: 0

            Field {
                id: nameField
                objectName: "name"
                Layout.fillWidth: true
                label: "Nom du chantier (ex. Villa Tembaro – installation)"
                error: form.nameError
                text: form.name
                onChanged: text => form.name = text
            }
            Field {
                objectName: "client"
                Layout.fillWidth: true
                label: "Client"
                text: form.client
                onChanged: text => form.client = text
            }
            Field {
                objectName: "phone"
                Layout.fillWidth: true
                label: "Téléphone du client"
                keyboardType: Field.Phone
                text: form.phone
                onChanged: text => form.phone = text
            }
            Field {
                objectName: "address"
                Layout.fillWidth: true
                label: "Adresse / lieu"
                text: form.address
                onChanged: text => form.address = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                DateField {
                    objectName: "startDate"
                    Layout.fillWidth: true
                    label: "Début"
                    clearable: true
                    value: form.start
                    onChanged: date => form.start = date
                }
                DateField {
                    objectName: "endDate"
                    Layout.fillWidth: true
                    label: "Fin prévue"
                    clearable: true
                    value: form.end
                    onChanged: date => form.end = date
                }
            }
            RowLayout {
                id: amounts
                Layout.fillWidth: true
                spacing: 12

                Field {
                    objectName: "budget"
                    Layout.fillWidth: true
                    label: "Budget prévu"
                    keyboardType: Field.Number
                    text: form.budget
                    error: form.budgetError
                    onChanged: text => form.budget = text
                }
                Field {
                    objectName: "currency"
                    // Two fifths of the row, the budget the other three.
                    Layout.preferredWidth: (fields.width - amounts.spacing) * 2 / 5
                    label: "Devise"
                    text: form.currency
                    onChanged: text => form.currency = text
                }
            }
            ComboField {
                objectName: "status"
                Layout.fillWidth: true
                label: "Statut"
                model: form.statusLabels
                currentIndex: form.statusIndex
                onChosen: index => form.statusIndex = index
            }
            Field {
                objectName: "notes"
                Layout.fillWidth: true
                label: "Remarques"
                maxLines: 3
                text: form.notes
                onChanged: text => form.notes = text
            }
        }
    }
}
