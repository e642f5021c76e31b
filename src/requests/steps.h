// The remove, execute and restart processors, and their steps.
#pragma once
