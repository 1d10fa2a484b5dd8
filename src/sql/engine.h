#pragma once
// The database engines the program runs on: the embedded SQLite file of a single desk, or a
// PostgreSQL server shared by several desks.

enum class Engine { SQLite, PostgreSQL };
