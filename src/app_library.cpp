// The application library is made of the area libraries linked in whole; the entry point lives in main/.
