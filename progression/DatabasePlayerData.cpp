/*
 * Binds every member of the player record to a serialized name. The quoted names are the contract
 * with the server's reply: a C++ member can be renamed freely, but changing its string would stop
 * that part being read.
 */
#include "progression/DatabasePlayerData.h"

namespace zentu
{

void DatabasePlayerData::DeclareFields(engine::FieldTable<DatabasePlayerData>& fields)
{
    fields.Add("age", &DatabasePlayerData::age);
    fields.Add("playerId", &DatabasePlayerData::playerId);
    fields.Add("playerName", &DatabasePlayerData::playerName);
    fields.Add("energy", &DatabasePlayerData::energy);
    fields.Add("player", &DatabasePlayerData::player);
    fields.Add("wallet", &DatabasePlayerData::wallet);
    fields.Add("cards", &DatabasePlayerData::cards);
    fields.Add("nanoBots", &DatabasePlayerData::nanoBots);
    fields.Add("heroes", &DatabasePlayerData::heroes);
    fields.Add("missions", &DatabasePlayerData::missions);
    fields.Add("time", &DatabasePlayerData::time);
}

} // namespace zentu
