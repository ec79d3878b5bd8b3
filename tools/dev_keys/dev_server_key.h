#pragma once
// The server key pair of the built-in development key set (private key text,
// signed by the built-in trust key), for the demo world and the tests. Never
// linked into the client. Same text as server.key in this folder.

inline constexpr const char kesl_dev_server_key_text[] =
    "0:vellmoor-server:server-76eb5e1397b8:MIIG4wIBAAKCAYEAmiifGj/35+5JwgZW5p8n1gybAdtrUqCf6IJVx+PSlk"
    "uRzi/hqxDfvy7ieG/8afLkls4ngI/lNtXUl2vrCcYkAv1GAtkEcNdOz6jk76y6AW5Eabof1Ot5ZOGePIYUnb4IXjOsGYsgRt"
    "ClXK8VrxciKlJPUkKGONn/xFOXT6z2oOzQdeaLG6CWCRh7F7jWnLiklemuLMZbEK2RWPqKFjCGKxSZJEQ8zkyX2TEc4X8Cqq"
    "4t6t1jlIkcHcrdRiCxYhN1hGGKYWRx2SveEAj0AgaPk1Zql843mlt4UjnhT4fTXqqhnkQ9qd23dFOj73L9IB/ZcB4MM2Vfq5"
    "MMu2qKF+ZycZu7f2ByTMh9HpQ9Du1m4UoTb1H4WmsayS9NmGFVEGDHhheHNzOKE6k7v3JpvW3aqQmpOmPQawJUbRPE6EU+zY"
    "S7Y3/e0BYSTKCTA4shwFBW8UKnVb79rAQ12PQiVMkWqjSKptbXFlTTCRkEgTecoI4tsx3rfEiqHgTMz9cRNr13AgMBAAECgg"
    "GADLxECfD0mTJcNo1mhXlAMGnsg6vtra77tu4kNGDJB3CTyZMME3alPWVGrAjNs1paccOd4NGXxT7HaCuwCFKDAW+Mu/R+GO"
    "0N+OWCOvNWjy1dtSxSr+OKLQA0ndm9KfDxPl20yeFurQWp+5eyn2XhBS+1QjL2ZWD2b8YwxGd3coD4kceWK2tJ/yiza+4cZh"
    "Mc9GOQkj4KzOcXOwtroqdR64zb6p1BNrvTeaEZ5TPPHmxIT9RdWH/hP5bVo+hUhH6IlbwtN7+YpLWvRg+i7ukLYNCNPDipD9"
    "grgTL03BnqTzJZl0xQ5JbVwjWYHoNsDziM04O3V6E0fHjcKeVTDQdGwYV9WwJnjhK5VjGku7riQI4osCDQDjhmovv74KBJjm"
    "m+WDa+xTNQhblWP/M6/RDfyhS/pUVLsXqmV6q3NxIEdBfGQ9qIv7Ykp1IVblQBiA85Cj7O4bn2cw+2tXEUNcefVMU1HvuV1X"
    "bvIbluEM7shvM71B9oUJcMFXh9ds0afXptAoHBANh2q6/iIgwv3RSvFkcz7TzMWUX2ZKF6kHTiBrGFK9aHcCeN03B+1cEJcq"
    "Oh9YDb5nEF7gRi6i9zMWyoxOc5OXiH3ISymNeZRt5tVS+3V6giHQFJjrTCp4hH1H+Ofrmc8WsPHRqhYt/lT4Kn2hsJUSW5lX"
    "9yaObGxLQ0/Tw6XqPOwcZNyxVWDNd4YSN+3VFxLp+m19rCVr80nmFhUMXcvTcVyfSHa6CKPYomjs3EVH1sGpa+orSDD80G+3"
    "Oij08z6wKBwQC2ULhx18gRNutwxpAeq6i0Tjhm+cyw7w73XdsukPU6k8z6xYFLhEQuflquBakcl7mnigfBRUPMJJ40mBGhcq"
    "ABTRr/YyOBKlqXfDtlZVPx01Jf3xgW8XBX2MA0uIoBl+3wPLfxTXitcKBjprceIcOeUVPGTz1p2RwxpRuUHzLPHO70FpnAHS"
    "0JGG4ACcCOhBG8DvyaVdP6IRRj5+HOiwTtiPDGUzICK70ktDKQJ15FlRwZ+SW2RI7rlLfGI+m4FaUCgcApGtfdbWajw88Kp3"
    "jmioDJY9CsDW7sjxaxa150BWLeuRdeG3uESEGVB5NCaXXyQ0/ONJ8PLC1mV0ySYrYJZn94WOxSMov9nPitMjvT9M/reJbjcL"
    "Ftt+0SXvmGQ2vjGV9qwhL3xJ++/o+Lsw4ixjEnpccyzWoIMMSXp9xSvI7OMmvvmUQwSAfmPtDLacLjPUfqP0eMHg1U/8v3mA"
    "A7ooA33qZcDf8tHDM1cb76agbVTlr6Nzc0ahLtDx9exQbLtoMCgcBsICuDuQn6y6uO0vSefAguB0YELJptRRqHMq7PS0FlYE"
    "rtXz1zYBpfyKhXFRxazNFav84hnca7x+vcHWQ3cBfdLbGZTV69ODVKKm+/jvzeKwpruZA76y1JrE8x9VBD6atAE4K0JdIwat"
    "90umdYA4ZU2r7omg4+PHkwKE/W5TnpA6vkL5M4ERWok0iJ1T7SRxmNgwXlMonpirzhE6EkMebWSaUiuiyqhO5EWmqye+a5Nd"
    "nYvZ7UHoz0wtrLNHlkp9ECgcEAqLdHmErFLAUpSMKT33fM+IKReJvE6CKT8vuS84xBGQ5G4OkwWGbspffheyk3B3QLx9m2Wm"
    "60P21wMaM4rdnu1hhQ3ih+AB8b1trGY2G0PmjIaMmLD0C3s7vWQ2Ddka+nm3cjPMTScUQc0a9fapKlYsJhr0SKznu6HDORev"
    "MAopNb4GgQ/9gE+Lhq3Y22bTglp9KBLkdMfOyiXoB4K8B8AmzxIV27ozSZ9PrOmBuFAnzvpTIi/v6tZlh4GKbN96mN:trust"
    "-458008a5b56f 0 Mz8s1koYGNne8XFyQC62wikDnIufiTlFEeIjuKaxcEJmDOc/AnIaUydJb8/l9Cu3wfsfVvF5rqd2fN2J"
    "VWvahLit9D1iwnj2ua9JdhmSozyanReJ/7W1Mc7JMKTqK8D73PygvEeIHa1Epsf6qaMxG44GfGTdNPEPRSfSqVm2784BzyF5"
    "wV7sh9n4OmS22Y3kQwrc0ohh0s8Gm8pRX1jiEFabT3lntUw7CmUUeZwCD23x/vE/CjOWutqk3FT6bKbA4fxDK3kthqTbRwun"
    "F40N1c9/XZParedIn1GBaYXkuSWk0abtNPFH/w9wsENzombyVXkiS62bf6H/SCWSSUV6k5kBI56Q39x6mGhsvZaYJTHS0233"
    "1iksKHFgpq6QnsS0OihrZxmjMEsHCUGxXdRS5RjPsFHPQwb4G3R4X9YQEPyZlit89NYYuVM+209CZaVi1+rwoLmkmoug2+Rq"
    "RxL7HS1XfqKLr/lWQKRsPgj6RPjcEaR5k3qOiucpJaVBuOn5::";
