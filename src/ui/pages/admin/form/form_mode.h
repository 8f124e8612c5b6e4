#pragma once

// Every administration form comes as twins: one screen creates a record, the other
// changes an existing one.
enum class FormMode { Create, Edit };
