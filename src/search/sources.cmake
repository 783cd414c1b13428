# Files of src/search/
