#pragma once

#include "core/IDataAccessObject.h"
#include "core/ISerializationProvider.h"
#include "core/RecordRef.h"

#include "engine/async/Subject.h"
#include "engine/async/Subscription.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace zentu
{

// Base of every player-data object: it holds one raw record of T_rawData, loads it from and saves it to a
// serialization provider, and announces every load to its subscribers as the derived object T_this. A derived class
// that overrides the provider Load brings the record Load back into view with `using DataAccessObject::Load;`.
// Main thread only; announcements are synchronous, in subscription order.
template <typename T_this, SerializableRecord T_rawData>
class DataAccessObject : public IDataAccessObject
{
public:
    using Observer = std::function<void(const T_this&)>;

    ~DataAccessObject() override = default;
    DataAccessObject(const DataAccessObject&) = delete;
    DataAccessObject& operator=(const DataAccessObject&) = delete;

    // Hands the raw record to the provider to keep; true once it is kept.
    bool Save(ISerializationProvider& provider) override;
    // Offers the raw record to the provider; the record that comes back becomes the raw record, then OnLoaded runs.
    // A provider that gives back no record, or one of another class, is refused with an error: the object keeps its
    // record and announces nothing.
    void Load(ISerializationProvider& provider) override;
    // Every later load, until the subscription ends.
    [[nodiscard]] virtual engine::Subscription Subscribe(Observer observer);

    // The record becomes the raw record, shared with whoever handed it over, then OnLoaded runs. None is refused as
    // above.
    void Load(std::shared_ptr<T_rawData> rawData);

    // T_this's declared name (ENGINE_NAMED in its body).
    [[nodiscard]] std::string_view TypeName() const override { return ClassName(); }

protected:
    DataAccessObject();

    // Announces the object to every subscriber. An override rebuilds what it derives from the raw record first and
    // calls this at its end, so subscribers see the rebuilt object.
    virtual void OnLoaded();

    std::shared_ptr<T_rawData> m_RawData = std::make_shared<T_rawData>(); // never null

private:
    [[nodiscard]] static const std::string& ClassName();
    void Adopt(const RecordRef& record);

    engine::Subject<T_this> m_EventsSubject;
    std::shared_ptr<const bool> m_Alive = std::make_shared<const bool>(true); // expires with the object
};

template <typename T_this, SerializableRecord T_rawData>
DataAccessObject<T_this, T_rawData>::DataAccessObject()
    : m_EventsSubject(engine::Concat("A subscriber to ", ClassName(), " failed"))
{
}

template <typename T_this, SerializableRecord T_rawData>
bool DataAccessObject<T_this, T_rawData>::Save(ISerializationProvider& provider)
{
    return provider.Save(RecordRef(m_RawData));
}

template <typename T_this, SerializableRecord T_rawData>
void DataAccessObject<T_this, T_rawData>::Load(ISerializationProvider& provider)
{
    RecordRef record(m_RawData);
    provider.Load(record);
    Adopt(record);
}

template <typename T_this, SerializableRecord T_rawData>
engine::Subscription DataAccessObject<T_this, T_rawData>::Subscribe(Observer observer)
{
    // A subscriber may end the object during an announcement; the later ones must not get the freed object.
    std::weak_ptr<const bool> alive = m_Alive;
    return m_EventsSubject.Subscribe([alive = std::move(alive), observer = std::move(observer)](const T_this& data) {
        if (observer && !alive.expired())
            observer(data);
    });
}

template <typename T_this, SerializableRecord T_rawData>
void DataAccessObject<T_this, T_rawData>::Load(std::shared_ptr<T_rawData> rawData)
{
    Adopt(RecordRef(std::move(rawData)));
}

template <typename T_this, SerializableRecord T_rawData>
void DataAccessObject<T_this, T_rawData>::OnLoaded()
{
    static_assert(std::is_base_of_v<DataAccessObject, T_this>, "T_this is the data class deriving from this base");
    m_EventsSubject.OnNext(static_cast<const T_this&>(*this));
}

template <typename T_this, SerializableRecord T_rawData>
const std::string& DataAccessObject<T_this, T_rawData>::ClassName()
{
    static const std::string name(engine::DeclaredTypeName<T_this>());
    return name;
}

template <typename T_this, SerializableRecord T_rawData>
void DataAccessObject<T_this, T_rawData>::Adopt(const RecordRef& record)
{
    if (!record.HasRecord())
    {
        ENGINE_LOG_ERROR("Can not load null data for: ", ClassName());
        return;
    }
    std::shared_ptr<T_rawData> rawData = record.As<T_rawData>();
    if (rawData == nullptr)
    {
        // Taking a record of another class would read its memory as this class's record.
        ENGINE_LOG_ERROR("Can not load a ", record.ClassName(), " record into ", ClassName(), ", which holds ",
                         RecordRef(m_RawData).ClassName(), " records; it keeps its record");
        return;
    }
    m_RawData = std::move(rawData);
    OnLoaded();
}

} // namespace zentu
