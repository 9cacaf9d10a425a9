"""The development catalogue server.

A small server that speaks katalog's framed TCP protocol from the server's side, and
on request the same requests as JSON documents over HTTPS, a first-generation view of
the catalogue on a second port, and the update service's documents.  It is written
independently of the client's code, so that a misreading of the protocol on one side
is not mirrored on the other and the client's integration tests meet a real peer.

Modules, one job each:

- ``textforms``  the two text forms of strings on the wire (escaped ANSI, UTF-8 form)
- ``keyed``      the keyed transform of strings and blocks after login
- ``wire``       items on the wire: reading requests, building answers
- ``params``     the server parameter string
- ``numbering``  record keys in the forms of the three database types
- ``faults``     deliberately broken behaviour for the client's failure tests
- ``config``     the server's settings
- ``session``    the state of one client connection
- ``registry``   the table of request handlers
- ``handlers``   the request handlers themselves, one module per group of requests
- ``server``     the threaded TCP server
- ``https``      the HTTPS front: request documents through the same handlers
- ``jsontext``   JSON text and string escaping as the clients write them
- ``update``     the version document and the Z39.50 server list
- ``cli``        the command line
- ``auth``       users, rights, the password code of the login, transfer keys
- ``polish``     folding and Polish ordering of texts
- ``query``      the query language of remote collections
- ``catalogue``  the records (MARC 21 from MARC XML, kept in SQLite), their indexes,
                 the catalogue's description, locks and collections
"""
