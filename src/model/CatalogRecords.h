#pragma once

#include "model/CloudAppointmentData.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vendara {

// One symptom of the catalog, with how long the patient has had it.
struct Symptom {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<qint64> duration;
    std::optional<QString> period;

    bool operator==(const Symptom &) const = default;
};

struct SymptomsByRegion {
    std::optional<qint64> regionId;
    std::optional<QString> regionName;
    std::vector<Symptom> symptoms;
};

// A region document of the diagnosis catalog.
struct DiagnosisRegion {
    std::optional<QString> regionId;
    std::optional<QString> regionName;

    bool operator==(const DiagnosisRegion &) const = default;
};

// One drug of the catalog. Shared: every list that holds the drug holds this instance, so
// quantities set while prescribing show wherever the drug is listed.
class Drug {
public:
    Drug(std::optional<qint64> drugId, std::optional<QString> drugName)
        : m_drugId(drugId)
        , m_drugName(std::move(drugName)) {}

    const std::optional<qint64> &drugId() const { return m_drugId; }
    const std::optional<QString> &drugName() const { return m_drugName; }

    std::optional<bool> isFavourited;
    std::optional<QString> morningCount;
    std::optional<QString> afterNoonCount;
    std::optional<QString> eveningCount;
    std::optional<QString> nightCount;
    std::optional<QString> takingType;
    std::optional<QString> course;

private:
    std::optional<qint64> m_drugId;
    std::optional<QString> m_drugName;
};
using DrugRef = std::shared_ptr<Drug>;

// A ready-made set of drugs; its drugs are the catalog's own instances.
class DrugTemplate {
public:
    DrugTemplate(std::optional<qint64> templateId, std::optional<QString> templateName,
                 std::vector<DrugRef> drugs)
        : m_templateId(templateId)
        , m_templateName(std::move(templateName))
        , m_drugs(std::move(drugs)) {}

    const std::optional<qint64> &templateId() const { return m_templateId; }
    const std::optional<QString> &templateName() const { return m_templateName; }
    const std::vector<DrugRef> &drugs() const { return m_drugs; }
    bool operator==(const DrugTemplate &other) const { return m_templateId == other.m_templateId; }

    bool isFavourited = false;

private:
    std::optional<qint64> m_templateId;
    std::optional<QString> m_templateName;
    std::vector<DrugRef> m_drugs;
};
using DrugTemplateRef = std::shared_ptr<DrugTemplate>;

// One entry of a small fixed choice list.
struct ButtonDetail {
    QString title;
    int tag = 0;

    bool operator==(const ButtonDetail &) const = default;
};

} // namespace vendara
